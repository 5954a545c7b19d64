/*
 * Hands the process over to Start::run, which never returns here.
 */
#include "app/Start.h"

int main(int argc, char** argv) {
    Start::run(argc, argv);
}

#include "app/Start.h"

int main(int argc, char** argv) {
    return Start::run(argc, argv);
}

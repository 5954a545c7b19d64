#pragma once

// The module Globale as one front: the process-wide state and the record and file
// routines that every window uses. Code of core/ includes the header it needs.
#include "core/DatabaseCipher.h"
#include "core/DatabaseDecoder.h"
#include "core/DatabaseEncoder.h"
#include "core/DatabaseFile.h"
#include "core/GlobaleRecords.h"
#include "core/GlobaleState.h"
#include "core/KeyText.h"
#include "core/SharedDecodedRecords.h"

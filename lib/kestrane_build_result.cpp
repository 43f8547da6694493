#include "kestrane_build_result.h"

#include "kestrane_alloc.h"

extern "C" build_result* kestrane_build_result_create(void) {
    return kestrane::allocate_zeroed<build_result>();
}

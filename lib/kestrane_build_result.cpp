#include "kestrane_build_result.h"

#include <cstdlib>

#include "kestrane_alloc.h"
#include "kestrane_render_text.h"

extern "C" build_result* kestrane_build_result_create(void) {
    /* A record that is not a library slot's: whatever text it gets binds as
     * an atom (see rendering_state). */
    kestrane::rendering.handed_record = nullptr;
    return kestrane::allocate_zeroed<build_result>();
}

namespace {

/*
 * Result records that a slot took over from a child and no longer needs.
 * Every slot makes one record and hands it to its parent, which takes the
 * text and drops the record at once, dozens of times per statement; keeping
 * the dropped records for the next slots spares each of them a trip through
 * the allocator. Each thread keeps its own few, freed when it ends.
 *
 * The shelf itself has nothing to construct or destroy, so reaching it
 * costs no more than any thread-local variable; the hook that frees the
 * kept records when the thread ends is armed once, when the thread first
 * keeps a record. kestrane_done frees them at once.
 */
struct spare_results {
    kestrane::record_shelf<32> shelf;
    /* 0 until the thread first keeps a record, 1 while it keeps them, 2
     * once they were freed at the thread's end: a record dropped after
     * that (by another object's destructor) goes straight to the heap. */
    int state;
};
thread_local spare_results spares;

void free_spares_at_thread_end() {
    spares.state = 2;
    spares.shelf.drain(sizeof(build_result));
}

build_result* take_spare() { return static_cast<build_result*>(spares.shelf.take(sizeof(build_result))); }

bool keep_spare(build_result* record) {
    if (spares.state != 1) {
        if (spares.state == 2) return false;
        kestrane::thread_end_hook<free_spares_at_thread_end>::arm();
        spares.state = 1;
    }
    return spares.shelf.keep(record, sizeof(build_result));
}

}  // namespace

namespace kestrane {

build_result* make_result() {
    build_result* record = take_spare();
    if (record == nullptr) return kestrane_build_result_create();
    record->query = nullptr;
    record->build_result = 0;
    return record;
}

void drop_result(build_result* record) {
    if (record != nullptr && !keep_spare(record)) std::free(record);
}

void release_kept_results() { spares.shelf.drain(sizeof(build_result)); }

}  // namespace kestrane

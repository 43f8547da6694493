#include "kestrane_build_result.h"

#include <cstdlib>

#include "kestrane_alloc.h"

extern "C" build_result* kestrane_build_result_create(void) {
    return kestrane::allocate_zeroed<build_result>();
}

namespace {

/*
 * Result records that a slot took over from a child and no longer needs.
 * Every slot makes one record and hands it to its parent, which takes the
 * text and drops the record at once, dozens of times per statement; keeping
 * the dropped records for the next slots spares each of them a trip through
 * the allocator. Each thread keeps its own few, freed when it ends.
 */
class spare_results {
public:
    constexpr spare_results() = default;
    spare_results(const spare_results&) = delete;
    spare_results& operator=(const spare_results&) = delete;
    /* A record dropped after this (by another object's destructor at the
     * thread's or the process's end) goes straight back to the heap. */
    ~spare_results() {
        closed_ = true;
        while (count_ > 0) std::free(records_[--count_]);
    }

    build_result* take() { return count_ > 0 ? records_[--count_] : nullptr; }
    bool keep(build_result* record) {
        if (closed_ || count_ == capacity) return false;
        records_[count_++] = record;
        return true;
    }

private:
    static constexpr int capacity = 32;
    build_result* records_[capacity] = {};
    int count_ = 0;
    bool closed_ = false;
};

thread_local spare_results spares;

}  // namespace

namespace kestrane {

build_result* make_result() {
    build_result* record = spares.take();
    if (record == nullptr) return kestrane_build_result_create();
    record->query = nullptr;
    record->build_result = 0;
    return record;
}

void drop_result(build_result* record) {
    if (record != nullptr && !spares.keep(record)) std::free(record);
}

}  // namespace kestrane

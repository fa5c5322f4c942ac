// Runs independent pieces of one request's work (each event's checks, each answer's signature) on the
// machine's cores, so a 100-event batch is not checked and signed one event at a time while the
// client waits.
#pragma once

#include <cstddef>
#include <functional>

namespace sim {

// Calls work(i) for every i in [0, count), spread over up to hardware_concurrency() threads (the
// calling thread among them); returns when all are done. The first exception thrown by a call is
// rethrown here once every thread has stopped; the calls not yet started are then skipped.
void ForEachParallel(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace sim

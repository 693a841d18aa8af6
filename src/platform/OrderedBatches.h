// Work read in order and built in batches on the worker threads, as the
// Quake import and the .vsp reader do it: the reader fills the batch at
// hand and hands it to a worker once it is full, reading on meanwhile; at
// the end every batch has been built and they are kept in the order they
// were read. Each batch is built by one call on one thread and batches
// share nothing, so what they hold does not depend on the thread count.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/WorkerThreads.h"

template <typename Batch>
class OrderedBatches {
public:
    using Build = void (*)(Batch& batch);

    // `build` makes what a batch yields. While more than `waiting` handed
    // batches wait for a thread, the reader builds the oldest of them
    // itself, so that what is read but not built stays bounded.
    OrderedBatches(Build build, size_t waiting) : build_(build), waiting_(waiting) {}
    ~OrderedBatches() { workers_.Wait(); }  // no worker outlives the batches
    OrderedBatches(const OrderedBatches&) = delete;
    OrderedBatches& operator=(const OrderedBatches&) = delete;

    // The batch being filled, begun when first asked for.
    Batch& Current() {
        if (!current_) current_ = std::make_unique<Batch>();
        return *current_;
    }
    // The batch being filled, or null when none is begun.
    Batch* Filling() { return current_.get(); }

    // Hands the batch being filled to a worker thread (with one thread it
    // is built here and now); the next Current begins another.
    void Hand() {
        if (!current_) return;
        Batch* batch = current_.get();
        batches_.push_back(std::move(current_));
        const Build build = build_;
        workers_.Run([build, batch] { build(*batch); }, waiting_);
    }

    // Builds the batch being filled on this thread, which would only wait
    // otherwise (so a small input starts no thread), then waits for the
    // others.
    void Finish() {
        if (current_) {
            build_(*current_);
            batches_.push_back(std::move(current_));
        }
        workers_.Wait();
    }

    // Every handed or finished batch, in the order read; all built once
    // Finish has returned.
    std::vector<std::unique_ptr<Batch>>& batches() { return batches_; }

private:
    Build build_;
    size_t waiting_;
    std::unique_ptr<Batch> current_;
    std::vector<std::unique_ptr<Batch>> batches_;
    TaskGroup workers_;  // declared last: it goes first, after waiting
};

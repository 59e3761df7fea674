/*
 * Starts go through one process-wide atomic function pointer that can be swapped at run time,
 * while StartSystemThread bypasses it and constructs its std::thread directly.
 */
#include "app/base/thread_start.h"

#include <atomic>
#include <utility>

namespace orvandel {

namespace {

std::thread MakeSystemThread(std::function<void()> body) {
  return std::thread(std::move(body));
}

std::atomic<ThreadMaker> thread_maker{&MakeSystemThread};  // what StartThread calls

}  // namespace

std::thread StartThread(std::function<void()> body) {
  return thread_maker.load()(std::move(body));
}

ThreadMaker ReplaceThreadMaker(ThreadMaker maker) {
  // The swap and the read are one atomic step, so concurrent replacements each get the maker they
  // displaced.
  return thread_maker.exchange(maker);
}

bool SystemThreadMakerInstalled() {
  return thread_maker.load() == &MakeSystemThread;
}

std::thread StartSystemThread(std::function<void()> body) {
  return MakeSystemThread(std::move(body));
}

}  // namespace orvandel

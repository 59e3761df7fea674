/*
 * Keeps an occurrence count per text and erases it at zero, so being in the map is all that
 * Contains has to test.
 */
#include "app/servers/server_index.h"

namespace orvandel {

void ServerIndex::Add(std::string_view host) {
  auto found = counts_.find(host);
  if (found != counts_.end()) {
    ++found->second;
    return;
  }
  // Only a new text is copied into a string.
  counts_.emplace(std::string(host), 1);
}

void ServerIndex::Remove(std::string_view host) {
  auto found = counts_.find(host);
  if (found == counts_.end())
    return;
  if (--found->second == 0)
    counts_.erase(found);
}

}  // namespace orvandel

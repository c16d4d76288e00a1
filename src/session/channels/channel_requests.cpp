/*
 * Moves another batch's requests behind those already held, keeping their order.
 */
#include "session/channels/channel_requests.h"

#include <algorithm>
#include <iterator>

namespace vexo {

void ChannelChanges::append(ChannelChanges more) {
  std::move(more.requests.begin(), more.requests.end(), std::back_inserter(requests));
}

}  // namespace vexo

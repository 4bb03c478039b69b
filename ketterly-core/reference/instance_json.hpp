#pragma once
// The JSON forms of the reference commands' records: the request the page
// sends and the sized instance it gets back.
#include "json/json.hpp"
#include "reference/sizing.hpp"
#include "support/result.hpp"

namespace ketterly {

// {design, hardware, targets, run} as an object, or the same four as an
// array whose trailing members may be left off; null gives none for the
// three optional ones.
Result<InstanceRequest> read_instance_request(const Json& value);
OrderedJson write_instance_request(const InstanceRequest& request);

// All twenty members, and all thirteen of every nozzle, always written.
OrderedJson write_reference_instance(const ReferenceInstance& instance);
OrderedJson write_reference_nozzle(const ReferenceNozzle& nozzle);

}  // namespace ketterly

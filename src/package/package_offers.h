#pragma once
// The offers a package file holds already, so that a run appending to it adds none twice.

#include <string>
#include <string_view>
#include <unordered_set>

namespace quobix {

// The offer ids in the rows of a package file's bytes: the Taobao kind's num_id column. A
// 商机助理 package names no offer (its offerId column is always "0"), nor does anything that
// is no Taobao package; rows too short to have the column are passed over.
std::unordered_set<std::string> packageOfferIds(std::string_view bytes);

}  // namespace quobix

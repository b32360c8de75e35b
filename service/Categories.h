#pragma once

#include "Pages.h"

#include <vector>

namespace mivona::service {

// The menu pages (service_paths::CategoryMenu, "?sub=N") and list pages
// (service_paths::CategoryList, "?list=N") of the tree categories: films (2),
// radio (3), links (4) and foreign broadcasts (7). Any other value gets an
// empty reply. With Options::listRecords set, each category's menu names a
// hundred categories and its list holds that many records spread over
// them, made once per category and host and kept.
std::vector<Route> categoryRoutes();

} // namespace mivona::service

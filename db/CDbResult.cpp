#include "db/CDbResult.h"

namespace norvane {
namespace database {

CDbResult::CDbResult() : resultsets() {}

CDbResult::~CDbResult() {}

} // namespace database
} // namespace norvane

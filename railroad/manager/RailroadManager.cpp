#include "railroad/manager/RailroadManager.h"

namespace norvane {
namespace railroadcontrol {

// The five managers' instances, made once here.
template class RailroadManager<IBaseObject*>;
template class RailroadManager<IDatabaseObject*>;
template class RailroadManager<ITrackplanObject*>;
template class RailroadManager<ITrainObject*>;
template class RailroadManager<IWebObject*>;

} // namespace railroadcontrol
} // namespace norvane

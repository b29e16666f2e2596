#include "railroad/railroadobjects/views/ItemSet.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

ItemSet::ItemSet(const ItemSetForm& form, const std::vector<const char*>& names) : form__(form), made__()
{
    made__.reserve(names.size());
    parameter_.reserve(names.size());
    for (const char* name : names) {
        made__.push_back(
            addPar(name, parameter::NORVANE_PAR_NUMBER, parameter::NORVANE_PAR_VISIBILITY_VISIBLE));
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

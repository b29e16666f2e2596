/*
 * Gives a layer its two parameters and carries them into the creation statement and the web form.
 * What the browser sends goes through BrowserValues::checked first, and the name is read from that
 * result, not from the raw request.
 */
#include "railroad/railroadobjects/views/LayerView.h"

#include "railroad/railroadobjects/views/BrowserValues.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

LayerView::LayerView() : RailroadObject(OBJECT_TYPE_LAYER)
{
    using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
    addPar("name", parameter::NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("zPosition", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
}

LayerView::~LayerView() = default;

NewObjectStatement LayerView::buildNewObjectStatement()
{
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_LAYER);
    statement.add(getValueP("name")->asChar()).add(intValue_("zPosition"));
    return statement;
}

int LayerView::view(Json::Value& root, parameter::view_type_t type, IWebObject* catalogue)
{
    return RailroadObject::view(root, type, catalogue);
}

int LayerView::unview(Json::Value& root)
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    Json::Value request = BrowserValues::checked(root, *this, {}, BrowserValues::VALUE_FORM);
    unviewValue("name", nullptr, request);
    LOGGER(root.toStyledString(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // The result is 0 whatever unviewValue made of the name, so a caller cannot tell from it
    // whether the layer was renamed.
    return 0;
}

// There is no model to make, so a call is only logged and answered with -1.
int LayerView::createViewObjectModel()
{
    LOGGER("this function should not be executed", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return -1;
}

} // namespace railroadcontrol
} // namespace norvane

#ifndef NORVANE_COMM_IRUVOIZABLE_H
#define NORVANE_COMM_IRUVOIZABLE_H

#include <json/json.h>

namespace norvane {
namespace railroadcontrol {

// Extent of an inter-manager form.
enum ruvoize_type_t {
    RUVOIZE_FULL = 0,  // every part of the object
    RUVOIZE_UPDATE = 1 // what identifies the object and what changed
};

// An object with an inter-manager JSON form.
class IRuvoizable {
public:
    virtual ~IRuvoizable() {}
    // Writes the object into `root`.
    virtual int ruvoize(Json::Value& root, ruvoize_type_t type) = 0;
    // Reads the object from `root`.
    virtual int deruvoize(Json::Value& root) = 0;

protected:
    IRuvoizable() {}
};

} // namespace railroadcontrol
} // namespace norvane

#endif

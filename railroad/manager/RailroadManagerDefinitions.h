#ifndef NORVANE_RAILROAD_MANAGER_RAILROADMANAGERDEFINITIONS_H
#define NORVANE_RAILROAD_MANAGER_RAILROADMANAGERDEFINITIONS_H

#include <cstdint>
#include <map>

// Manager ids; also the type byte of every manager address.
enum manager_type_t {
    MANAGER_TYPE_WEB = 0,
    MANAGER_TYPE_BASE = 1,
    MANAGER_TYPE_BRAIN = 2,
    MANAGER_TYPE_COMMUNICATOR = 3,
    MANAGER_TYPE_TRAIN = 4,
    MANAGER_TYPE_SERVICE = 5,
    MANAGER_TYPE_DATABASE = 6,
    MANAGER_TYPE_I2CONSOLE = 7,
    MANAGER_TYPE_PLAN = 8,
    MANAGER_TYPE_UNKNOWN = 9
};

// Object type byte to the type byte of the manager that owns such objects.
typedef std::map<uint8_t, uint8_t> responsible_map_t;

// The tables every manager reads as its own members: the owner of each kind
// of object, and each manager's short name, which names its inbox queue and
// its logger.
class RailroadManagerDefinitions {
public:
    RailroadManagerDefinitions();
    virtual ~RailroadManagerDefinitions();

    // Object types 0, 7 and 13 have no owner and no row.
    static const responsible_map_t responsibles;
    static const std::map<uint8_t, const char*> manager_names;
};

#endif

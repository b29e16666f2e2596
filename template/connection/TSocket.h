#ifndef NORVANE_TEMPLATE_CONNECTION_TSOCKET_H
#define NORVANE_TEMPLATE_CONNECTION_TSOCKET_H

#include "template/connection/TConnector.h"

namespace norvane {

// Holds at most one connector, which it does not own.
template <typename T>
class TSocket {
public:
    TSocket() : connector_(nullptr) {}
    virtual ~TSocket() {}

    // -1 when a connector is plugged in already; that one stays.
    virtual int plugIn(TConnector<T>* connector)
    {
        if (connector_ != nullptr) {
            return -1;
        }
        connector_ = connector;
        return 0;
    }

    // The connector that was plugged in, or null.
    virtual T* unplug()
    {
        T* old = connector();
        connector_ = nullptr;
        return old;
    }

    T* connector() const { return dynamic_cast<T*>(connector_); }
    bool isConnected() const { return connector() != nullptr; }

protected:
    TConnector<T>* connector_;
};

} // namespace norvane

#endif

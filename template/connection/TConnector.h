#ifndef NORVANE_TEMPLATE_CONNECTION_TCONNECTOR_H
#define NORVANE_TEMPLATE_CONNECTION_TCONNECTOR_H

namespace norvane {

// What a T must be to be plugged into a TSocket<T>. It does not know the
// socket it is plugged into.
template <typename T>
class TConnector {
public:
    virtual ~TConnector() {}
};

} // namespace norvane

#endif

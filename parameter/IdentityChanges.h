#ifndef NORVANE_PARAMETER_IDENTITYCHANGES_H
#define NORVANE_PARAMETER_IDENTITYCHANGES_H

namespace norvane {
namespace parameter {

class IProp;

// Where an object's id or type value tells that it changed, so that the
// containers indexing objects by them follow the change however it was
// made (a direct set, an accepted request, a copied property). Listeners
// and properties hold no pointers to each other: either may go first.
class IdentityChanges {
public:
    class Listener {
    public:
        virtual ~Listener() {}
        // `value` is the id or type value property that has just changed.
        virtual void identityChanged(IProp* value) = 0;
    };

    static void listen(Listener* listener);
    static void stopListening(Listener* listener);
    // Tells every listener, in the order they began to listen.
    static void changed(IProp* value);
};

} // namespace parameter
} // namespace norvane

#endif

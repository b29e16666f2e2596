#ifndef NORVANE_PARAMETER_ICHANGABLE_H
#define NORVANE_PARAMETER_ICHANGABLE_H

// The change cycle of properties, parameters and their holders: a change is
// requested, then accepted or refused, and an accepted change stays
// undeployed until the holder has passed it on.
class IChangable {
public:
    virtual ~IChangable() {}

    virtual bool requested() = 0;
    virtual bool undeployed() = 0;
    virtual void acceptChange() = 0;
    virtual void refuseChange() = 0;
    virtual void deployChange() = 0;

protected:
    IChangable() {}
};

#endif

#ifndef NORVANE_TEMPLATE_VIEWOBJECT_IVIEWOBJECT_H
#define NORVANE_TEMPLATE_VIEWOBJECT_IVIEWOBJECT_H

// Lets the plan manager create and refresh the model object (turnout,
// signal, block ...) behind a railroad object without knowing its type.
class IViewObject {
public:
    virtual ~IViewObject() {}

    virtual int createViewObjectModel() = 0;
    virtual int initViewObjectModel() = 0;
    virtual int updateViewObjectModel() = 0;
    virtual bool hasViewObjectModel() { return false; }

protected:
    IViewObject() {}
};

#endif

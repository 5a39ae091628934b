/*
 * Gives a joint its sphere, position and colours. Create builds the shape and finishes through
 * Place, which without a shape still records the position for later use.
 */
#include "skeleton/Joint.h"

bool Joint::Create(int jointIndex, const Vector3& where, const std::string& name)
{
    shape = std::make_unique<C3dImportShape>();
    index = jointIndex;
    shape->CreateSphere(1.0, 4);
    shape->SetName(name);
    return Place(where);
}

bool Joint::Place(const Vector3& where)
{
    if (shape)
        shape->SetPosition(referenceFrame, where);
    position = where;
    SetEnabled(enabled);
    SetAccent(accent);
    return true;
}

void Joint::Unmark()
{
    SetEnabled(enabled);
    SetAccent(accent);
}

void Joint::Reset()
{
    BodyElement::Reset();
    index = kNoJoint;
}

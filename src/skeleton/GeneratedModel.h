#pragma once
// The posed body parts: always drawn blue.

#include "skeleton/BodyElement.h"

class GeneratedModel : public BodyElement {
public:
    void SetAccent(int on) override;
};

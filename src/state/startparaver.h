#pragma once
#include "platform/engine.h"

namespace citybus {

// The first-run grant: 5000 into the wallet, once per installation.
class startparaver : public Behaviour<startparaver> {
public:
    static void describe(Describe<startparaver>&) {}
    void Start() override;
};

}  // namespace citybus

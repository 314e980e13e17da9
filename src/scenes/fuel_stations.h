#pragma once
#include <vector>

#include "bus/fuel_point.h"
#include "bus/gasoline.h"

namespace citybus {

// The city's fuel stations in map order, and all their pump bays, so a script or the inspector can
// name one ("FuelStations.bays[2]"): the bays of every station share their names.
class FuelStations : public Behaviour<FuelStations> {
public:
    std::vector<Ref<Gasoline>> stations;
    std::vector<Ref<FuelPoint>> bays;

    static void describe(Describe<FuelStations>& d);
};

}  // namespace citybus

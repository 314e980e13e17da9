/*
 * Describes the lists FuelStations holds as named fields, stations first, then bays.
 */
#include "scenes/fuel_stations.h"

namespace citybus {

CITYBUS_COMPONENT(FuelStations);

void FuelStations::describe(Describe<FuelStations>& d) {
    d.field("stations", &FuelStations::stations).field("bays", &FuelStations::bays);
}

}  // namespace citybus

#pragma once
// The promotion record's object in the startup scene; it survives every load from there.

namespace citybus {

class AppDataManager;

AppDataManager& build_promotion_record();

}  // namespace citybus

#pragma once
// Small components for the script tests: each shows one thing a script looks at.

#include <cmath>
#include <string>

#include "platform/engine.h"
#include "platform/scene_manager.h"

namespace citybus::testing {

// One of two: the script picks the only active one.
class Lamp : public Behaviour<Lamp> {
  public:
    bool on = false;
    static void describe(Describe<Lamp>& d) { d.field("on", &Lamp::on).op("toggle", &Lamp::toggle); }
    void toggle() { on = !on; }
};

// Reads the store when it wakes, so a script must prepare the store before the scene loads.
class Wallet : public Behaviour<Wallet> {
  public:
    int money = 0;
    bool started = false;
    static void describe(Describe<Wallet>& d) {
        d.field("money", &Wallet::money).field("started", &Wallet::started);
    }
    void Awake() override {
        money = engine().save().get_int("money");
        log_line("wallet " + std::to_string(money));
    }
    void Start() override { started = true; }
};

// Logs draws of the run's random generator.
class Dice : public Behaviour<Dice> {
  public:
    static void describe(Describe<Dice>& d) { d.op("roll", &Dice::roll); }
    void roll() { log_line("rolled " + std::to_string(engine().random().range(0, 1000000))); }
};

// Loads another scene, as the game's scene loader would.
class Switcher : public Behaviour<Switcher> {
  public:
    std::string target;
    static void describe(Describe<Switcher>& d) {
        d.field("target", &Switcher::target).op("go", &Switcher::go);
    }
    void go() {
        log_line("loading " + target);
        engine().scenes().load_async(target);
    }
};

// Logs each whole second of game time, so a test sees how long a run went on.
class SecondsLog : public Behaviour<SecondsLog> {
  public:
    static void describe(Describe<SecondsLog>&) {}
    void Update() override {
        int s = static_cast<int>(std::floor(Time::time() + 1e-6));
        if (s > m_logged) log_line("second " + std::to_string(m_logged = s));
    }

  private:
    int m_logged = 0;
};

// Says when it wakes.
class Greeter : public Behaviour<Greeter> {
  public:
    std::string label;
    static void describe(Describe<Greeter>& d) { d.field("label", &Greeter::label); }
    void Awake() override { log_line(label + " awake"); }
};

}  // namespace citybus::testing

// What a test holds while it drives a layer's simulation: the simulation is reset when the scope
// starts and again when it ends, and the scope reads as the simulation itself. Serves every
// layer whose simulation is a singleton with instance() and reset().
#pragma once

namespace compat::win32 {

template <typename Simulation>
class SimulationScope {
public:
    SimulationScope() { Simulation::instance().reset(); }
    ~SimulationScope() { Simulation::instance().reset(); }
    SimulationScope(const SimulationScope&) = delete;
    SimulationScope& operator=(const SimulationScope&) = delete;
    Simulation& operator*() const { return Simulation::instance(); }
    Simulation* operator->() const { return &Simulation::instance(); }
};

// For a layer that chooses its backend at run time: the simulated backend is selected for the
// life of the scope, after the reset, and the real one again at its end, before the reset.
// `selectBackend` is the layer's own, found beside its Backend.
template <typename Simulation, typename Backend, Backend simulated, Backend real>
class SelectedSimulationScope : public SimulationScope<Simulation> {
public:
    SelectedSimulationScope() { selectBackend(simulated); }
    ~SelectedSimulationScope() { selectBackend(real); }
};

}  // namespace compat::win32

#ifndef NORVANE_SIMULATION_CHAIN_CCHAINBASE_H
#define NORVANE_SIMULATION_CHAIN_CCHAINBASE_H

#include <array>
#include <memory>

#include "simulation/chain/CChainBrick.h"
#include "simulation/chain/CChainDevice.h"

namespace norvane {
namespace simulation {

// A base of the chain. Powered, it comes up at 126 and announces itself
// (hardware type 1). "rst <n> 1" releases the brick on port n + 1 from reset
// and "rst <n> 0" holds it; once relay 1 ("rel 1 1") and service output 1
// ("io 1 1") are both on, the next base of the chain gets power. It answers
// "rel" and "io" commands with a short text.
class CChainBase : public CChainDevice {
public:
    static constexpr int UNADDRESSED = 126;
    static constexpr int PORTS = 16;

    struct description_t {
        int subtype = 0;
        int firmware = 0;
    };

    CChainBase(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock);
    virtual ~CChainBase();

    // The brick on port 1 to 16.
    void plug(int port, std::shared_ptr<CChainBrick> brick);
    std::shared_ptr<CChainBrick> brick(int port) const;
    void setNext(CChainBase* next);

    bool relay() const;
    bool serviceOutput() const;

protected:
    void onAsciiCommand(const std::string& command) override;

private:
    void powerNext__();

    std::array<std::shared_ptr<CChainBrick>, PORTS> ports__;
    CChainBase* next__;
    bool relay__;
    bool serviceOutput__;
};

} // namespace simulation
} // namespace norvane

#endif

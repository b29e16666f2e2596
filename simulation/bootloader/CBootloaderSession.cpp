/*
 * Runs a bootloader client against a device over a bus endpoint, turn by turn. `run` starts the
 * client and repeats `turn` until its progress reads 100 or the turns run out. Each turn passes in
 * the elapsed time, at most one received message and one processing step, then sends what the
 * client has queued.
 */
#include "simulation/bootloader/CBootloaderSession.h"

#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "tools/CLogger.h"

namespace norvane {
namespace simulation {

namespace {

const uint64_t MICROSECONDS_PER_MS = 1000;

} // namespace

CBootloaderSession::CBootloaderSession(protocols::CCom& com, int address, tools::IMonotonicClock& clock, pause_t pause)
    : com__(com), address__(address), clock__(clock), pause__(std::move(pause)), lastTick__(clock.microseconds())
{
}

uint32_t CBootloaderSession::run(CRuvoBL& client, long maxTurns)
{
    lastTick__ = clock__.microseconds();
    client.startBootloading();
    for (long i = 0; i < maxTurns && client.getProgressStatePC() != 100; ++i) {
        turn(client);
    }
    return client.isInEndedState();
}

void CBootloaderSession::turn(CRuvoBL& client)
{
    ++statistics__.turns;
    uint64_t elapsedMs = (clock__.microseconds() - lastTick__) / MICROSECONDS_PER_MS;
    if (elapsedMs > 0) {
        client.timerTask(static_cast<uint32_t>(elapsedMs));
        // Only the whole milliseconds passed on are taken off: with 2700 us elapsed the client
        // gets 2 ms, the tick moves by 2000 and 700 us count in the next turn. Short turns would
        // otherwise lose time.
        lastTick__ += elapsedMs * MICROSECONDS_PER_MS;
    }

    std::unique_ptr<protocols::IApplicationMsg> rx(com__.receive(&address__));
    if (rx) {
        auto* binary = dynamic_cast<protocols::CBinaryServiceMsg*>(rx.get());
        if (binary != nullptr && rx->getAppProtType() == protocols::APP_PROT_TYPE_BINARY) {
            client.dataInput(reinterpret_cast<const uint8_t*>(binary->data()), static_cast<uint32_t>(binary->size()));
            ++statistics__.repliesTaken;
        } else {
            ++statistics__.otherMessages;
            LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                   "bootloader session: message of protocol %d passed over", rx->getAppProtType());
        }
    }

    client.processTask();

    uint8_t* buf = nullptr;
    uint32_t size = 0;
    while (client.getOutputDataBinBuf(&buf, size)) {
        protocols::CBinaryServiceMsg request;
        std::vector<char> bytes(buf, buf + size);
        CRuvoBL::freeRuvoBinBuffer(buf);
        request.deserialize(bytes.data(), static_cast<int>(bytes.size()));
        ++statistics__.requestsSent;
        // A failed delivery skips the send, and either failure counts once. The client is not
        // told, and `requestsSent` includes these attempts.
        if (com__.deliver(&request, &address__) < 0 || com__.send(1) != protocols::COM_STATE_OK) {
            ++statistics__.sendFailures;
        }
    }

    std::string text;
    while (client.getDebugString(text)) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Debug: %s", text.c_str());
    }
    if (pause__) {
        pause__();
    }
}

const CBootloaderSession::statistics_t& CBootloaderSession::statistics() const
{
    return statistics__;
}

} // namespace simulation
} // namespace norvane

#ifndef NORVANE_SIMULATION_CHAIN_CCHAINTRAINBRICK_H
#define NORVANE_SIMULATION_CHAIN_CCHAINTRAINBRICK_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "simulation/chain/CChainBrick.h"
#include "simulation/chain/CProgrammingDecoder.h"

namespace norvane {
namespace simulation {

// A brick that feeds track: its one or two channels put the PWM and
// polarity the drive lines ask for on the rails, in DC and in AC sync only
// (in another mode a drive line has no effect). A drive line takes effect
// when the board's time base (hardware::CSimulatedPruDriver, which the
// brick follows as a real one follows the sync pulses) reaches its time
// stamp (-1: at once) and runs its ramp in steps of 50 ms. A line whose
// stamp has passed runs at once and is counted as late, with a log line.
// A sub-mode line ("ruvo submode dc", "acSync",
// "digi") is answered with the state the brick then runs in; what its
// channels detect is reported when it changes and on "occ det ?", the
// second channel as component CA02. "sysmode calibrate" is answered with the
// AC calibration the brick measures on its track.
class CChainTrainBrick : public CChainBrick {
public:
    // The time base: stamps 0 to 998, 5 ms each.
    static constexpr int TIMESTAMPS = 999;
    static constexpr uint64_t NS_PER_RAMP_STEP = 50000000u;
    static constexpr int CHANNELS = 2;

    CChainTrainBrick(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock);
    ~CChainTrainBrick() override;

    // The channels whose track it watches, 1 to channels().
    int channels() const;
    // Whether channel 1 or 2 carries what the brick drives.
    virtual bool feeds(int channel);

    // The time stamp the board's time base shows now; -1 while it does not run.
    int timeStamp();
    // The stamped lines that came after their stamp (or while the time base
    // did not run) and ran at once, and the most ticks one of them was late.
    int lateLines() const;
    int mostLateTicks() const;
    // What channel 1 or 2 puts on the rails now: PWM 0 to 1000 and the
    // polarity bit; 0 for any other channel, and no PWM during an emergency
    // stop. In AC sync the direction is the one the AC locomotives on the
    // track take: reversed by each "ruvo train chgDirAC", which the brick
    // answers with its AC direction change report.
    virtual int pwm(int channel);
    virtual int direction(int channel);
    // The AC direction changes the brick has pulsed onto its track so far.
    int acDirectionChanges() const;
    // Whether the brick runs its track in AC sync.
    bool inAcSync() const;
    // The decoder on the track that the brick reads and programs.
    CProgrammingDecoder& programmingDecoder();

    // What the world puts on a channel (an occupancy state: 0 no load,
    // 4 train detected, ...), reported with the time stamp of the moment
    // when it differs from what the channel holds, the channel as the
    // report's component (CA01, CA02, ...).
    void detect(int channel, int state, int timeStamp);
    // The decoder array: "digi add" puts a decoder address into a slot and
    // is answered with reason 5 (a DCC add without speed steps with reason
    // 9), "digi remove" empties it with reason 6.
    // -1 for an empty slot.
    static constexpr int DECODER_SLOTS = 32;
    int decoderAddress(int slot);
    // The decoder of a slot as "digi dirSpd", "digi chgDirMM1" and "digi fnc"
    // drive it from their start stamp on: speed step (ramped like the PWM of
    // a channel), direction bit and function bits; 0 for an empty slot.
    int decoderSpeedStep(int slot);
    int decoderDirection(int slot);
    long decoderFunctions(int slot);
    // The power, 0 to 1000, the decoder of a slot gives its motor: its speed
    // step as a share of the highest step of its speed-step mode (the add's
    // protocol and speed steps), 0 at a stop step, for an empty slot and
    // during an emergency stop.
    int decoderPwm(int slot);
    // "emergency on" halts every decoder at once and cuts the channels'
    // outputs until "emergency off"; the decoders then stand until they are
    // driven again.
    bool emergency() const;
    // The reason (7 to 11) every following add is answered with instead of
    // reason 5; 0 accepts again.
    void refuseDecoderAdds(int reason);
    // Takes adds and removes without answering them.
    void silenceDecoderAnswers(bool silent);
    // Takes the digital sub-mode with its start stamp and stays in the state
    // it runs in, as a brick that does not turn digital.
    void stayAnalogue(bool analogue);

protected:
    // A brick whose track output is switched to one of `watched` channels.
    CChainTrainBrick(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock, int watched);

    void onAsciiCommand(const std::string& command) override;
    // Whole numbers separated by blanks after `prefix`; false when the line
    // does not start with it or holds anything else.
    static bool numbersAfter_(const std::string& line, const std::string& prefix, std::vector<long>& numbers);

private:
    struct drive_t {
        uint64_t startNs = 0;
        int direction = 0;
        int startPwm = 0;
        int endPwm = 0;
        int steps = 0;
        int kickPwm = 0;
        long functions = 0;
    };
    struct channel_t {
        drive_t current;
        drive_t pending;
        bool hasPending = false;
    };
    struct decoder_t {
        int address = 0;
        // The steps at and below which it stands, and its highest.
        int stopStep = 0;
        int highestStep = 0;
        channel_t drive;
    };

    // "ruvo train chgDirPwm", "ruvo train pwm" and "ruvo train dir"; false for other lines
    // and for lines out of range.
    bool takeDriveLine__(const std::string& command);
    // The sub-mode lines (the digital one also with direction bit and
    // start stamp), "digi time restart", "pwm sync" and "occ det ?"; false
    // for other lines.
    bool takeStateLine__(const std::string& command);
    void reportDetected__(int channel, int timeStamp);
    void schedule__(channel_t& state, int timeStamp, const drive_t& drive);
    // Whether the stamp has passed (or the time base does not run): then
    // counted and logged as late.
    bool countedLate__(int stamp);
    // The drive in force now and the level of its ramp.
    const drive_t& inForce__(channel_t& state);
    int level__(channel_t& state);
    // "emergency on" and "emergency off"; false for other lines.
    bool takeEmergencyLine__(const std::string& command);
    // "digi add" and "digi remove"; false for other lines.
    bool takeDecoderLine__(const std::string& command);
    // "digi dirSpd", "digi chgDirMM1" and "digi fnc"; false for other lines
    // and for lines out of range.
    bool takeDecoderDriveLine__(const std::string& command);
    // "ruvo train chgDirAC" in AC sync; false for other lines and outside AC
    // sync.
    bool takeAcDirectionLine__(const std::string& command);
    // The slot's decoder; null for an empty slot.
    decoder_t* decoder__(int slot);
    void answerDecoder__(uint8_t reason, int slot);

    channel_t channels__[CHANNELS];
    std::map<int, decoder_t> decoders__;
    int addRefusal__ = 0;
    int lateLines__ = 0;
    int mostLateTicks__ = 0;
    std::vector<int> detected__;
    bool decoderSilent__ = false;
    bool emergency__ = false;
    bool stayAnalogue__ = false;
    // The switching pulses for AC locomotives given so far.
    int acDirectionChanges__ = 0;
    // The decoder on the programming track of the brick.
    CProgrammingDecoder programmingDecoder__;
};

} // namespace simulation
} // namespace norvane

#endif

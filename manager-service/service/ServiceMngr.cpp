/*
 * Connects a serial service console with the bricks on the I2C bus, and accepts typed lines as a
 * second source of bus messages. task() takes one message at a time from the console to the bus, a
 * polling thread carries the bricks' messages back, and an input thread sends what is typed. The
 * threads share the bus endpoint under baseBusLock__ and the console endpoint under ctrlLock__;
 * where both are held, baseBusLock__ is taken first. task() joins the polling thread before it
 * handles a message and starts it again afterwards.
 */
#include "manager-service/service/ServiceMngr.h"

#include <poll.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryAsciiServiceMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "hardware/brain/BorrowedInterface.h"
#include "hardware/brain/Brain.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {

using interfaces::CI2cAddress;
using protocols::CAsciiServiceMsg;
using protocols::CBinaryAsciiServiceMsg;
using protocols::CBinaryServiceMsg;
using protocols::IApplicationMsg;
using tools::LOG_LEVEL_BASIC;
using tools::TextTools;

namespace {

const long FIRST_POLLED_ADDRESS = 1;
const long LAST_POLLED_ADDRESS = 127;
// Lies outside the polled range, so it cannot be mistaken for a single polled brick; task()
// answers it by delivering to each brick in turn.
const long ALL_BRICKS = 255;
const long SMALLEST_FORWARDED_SIZE = 3;
const int INPUT_WAIT_MS = 100;
const size_t INCOMING_LINE_LENGTH = 200;
const char* const TRANSFER_ERROR = "I2C-Uebertragungsfehler!";
const char* const BLANKS = " \t";

} // namespace

// Starts no thread: the input thread comes with init() and the polling thread with
// setCtrlInterface(). A consoleAddress__ of -1 means that no address has been typed yet, and
// consoleLine__ sends nothing while it is negative.
ServiceMngr::ServiceMngr(hardware::Brain* brain)
    : thread__(nullptr),
      userInputThread__(nullptr),
      ctrlCommunicator__(nullptr),
      ctrlInterface__(nullptr),
      brain__(brain),
      goOn__(false),
      userInputGoOn__(false),
      consoleAddress__(-1)
{
}

// The input thread reads a descriptor it polls, so it can be stopped too;
// no thread may outlive the endpoints it uses.
ServiceMngr::~ServiceMngr()
{
    stopThread__();
    stopUserInputThread__();
    ctrlInterface__ = nullptr;
    delete ctrlCommunicator__;
}

void ServiceMngr::init(int inputFd)
{
    startUserInputThread__(inputFd);
}

// A null interface only makes task() return early; an existing endpoint and its polling thread
// stay. The endpoint is built once, for the first interface that is not null.
void ServiceMngr::setCtrlInterface(interfaces::IInterface* interface)
{
    ctrlInterface__ = interface;
    if (interface == nullptr) {
        return;
    }
    if (ctrlCommunicator__ != nullptr) {
        ctrlInterface__ = nullptr;
        return;
    }
    // The endpoint deletes the channel it is given; the serial interface
    // stays the caller's, so the endpoint gets a borrowed view of it.
    ctrlCommunicator__ = new protocols::CCom(new hardware::BorrowedInterface(interface),
                                             protocols::CTransporterFactory::getInstance(protocols::TRANS_RS232_TUNNEL));
    if (ctrlCommunicator__->setMode(interfaces::INTERFACE_SUBTYPE_SERVER) < 0) {
        tools::CLogger::getInstance()->error("serial line of the service console not open", LOG_LEVEL_BASIC, __FILE__,
                                             __LINE__, __FUNCTION__);
    }
    startThread__();
}

int ServiceMngr::interpreter()
{
    return 0;
}

// Delivers the message once for each brick, at that brick's own address. Sending is left to
// sendToBus__, which task() calls afterwards under the same lock.
int ServiceMngr::processMsg__(CAsciiServiceMsg* msg)
{
    for (hardware::Brick* brick : brain__->bricks->elements) {
        brain__->baseI2c()->deliver(msg, brick->address());
    }
    return 0;
}

// Sends until the bus queue is empty; a failed send is reported but does not end the loop. The
// caller must hold baseBusLock__. With a report address the error text goes to the console under
// that address, otherwise to syslog.
void ServiceMngr::sendToBus__(interfaces::IHardwareAddr* report)
{
    protocols::CCom* bus = brain__->baseI2c();
    while (bus->queueLength() > 0) {
        if (bus->send(1) == protocols::COM_STATE_OK) {
            continue;
        }
        if (report == nullptr) {
            syslog(LOG_NOTICE, "%s", TRANSFER_ERROR);
            continue;
        }
        CAsciiServiceMsg error;
        error.setString(TRANSFER_ERROR);
        std::lock_guard<std::mutex> ctrl(ctrlLock__);
        ctrlCommunicator__->deliver(&error, report);
        ctrlCommunicator__->send(1);
    }
}

int ServiceMngr::task()
{
    if (ctrlInterface__ == nullptr) {
        return 0;
    }
    syslog(LOG_NOTICE, "interface is here");
    IApplicationMsg* msg = nullptr;
    {
        // Held for the receive only. The polling thread needs this lock to finish its round, so
        // keeping it across stopThread__() below could leave the join waiting forever.
        std::lock_guard<std::mutex> ctrl(ctrlLock__);
        msg = ctrlCommunicator__->receive(nullptr);
    }
    if (msg == nullptr) {
        return 0;
    }
    stopThread__();

    CBinaryServiceMsg* converted = nullptr;
    CI2cAddress* replyAddress = nullptr;
    {
        // The polling thread is stopped by now, but the input thread still runs and uses the same
        // bus endpoint.
        std::lock_guard<std::mutex> bus(baseBusLock__);
        int protocol = static_cast<int>(msg->getAppProtType());
        CAsciiServiceMsg* ascii = dynamic_cast<CAsciiServiceMsg*>(msg);
        CBinaryAsciiServiceMsg* binaryAscii = dynamic_cast<CBinaryAsciiServiceMsg*>(msg);
        if (protocol == protocols::APP_PROT_TYPE_ASCII_SERVICE && ascii != nullptr) {
            replyAddress = ascii->getI2cAddress();
            if (replyAddress->i2c() == ALL_BRICKS) {
                processMsg__(ascii);
            } else {
                LOGGER(ascii->print().c_str(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                brain__->baseI2c()->deliver(ascii, replyAddress);
            }
        } else if (protocol == protocols::APP_PROT_TYPE_BINARY_ASCII_SERVICE && binaryAscii != nullptr) {
            replyAddress = binaryAscii->getI2cAddress();
            // The console form of a binary message is turned into the form delivered to the bus;
            // pollI2C__ converts the other way.
            converted = new CBinaryServiceMsg();
            binaryAscii->fillIn(converted);
            brain__->baseI2c()->deliver(converted, converted->getI2cAddress());
        } else {
            // Nothing is delivered for such a message, and replyAddress stays null, so sendToBus__
            // would report a failure to syslog.
            LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            if (protocol != protocols::APP_PROT_TYPE_BINARY_ASCII_SERVICE) {
                LOGGER(protocol, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            }
        }
        sendToBus__(replyAddress);
    }

    // Deleted only after sendToBus__, which may still use the reply address obtained from the
    // message.
    delete msg;
    delete converted;
    startThread__();
    return 0;
}

// Does nothing while a polling thread exists or before there is a console endpoint, so it can be
// called repeatedly.
void ServiceMngr::startThread__()
{
    if (thread__ != nullptr || ctrlCommunicator__ == nullptr) {
        return;
    }
    // Set before the thread is created; otherwise its loop could find false and end at once.
    goOn__ = true;
    thread__ = new std::thread(&ServiceMngr::pollI2C__, this, brain__->baseI2c(), ctrlCommunicator__, &goOn__);
}

// The flag is read only between rounds, so the join can last for a whole round over the 127
// addresses. The caller must hold neither lock, since the round takes both in turn.
void ServiceMngr::stopThread__()
{
    if (thread__ == nullptr) {
        return;
    }
    goOn__ = false;
    thread__->join();
    delete thread__;
    thread__ = nullptr;
}

void ServiceMngr::startUserInputThread__(int inputFd)
{
    if (userInputThread__ != nullptr) {
        return;
    }
    userInputGoOn__ = true;
    userInputThread__ =
        new std::thread(&ServiceMngr::userInput__, this, brain__->baseI2c(), &userInputGoOn__, inputFd);
}

void ServiceMngr::stopUserInputThread__()
{
    if (userInputThread__ == nullptr) {
        return;
    }
    userInputGoOn__ = false;
    userInputThread__->join();
    delete userInputThread__;
    userInputThread__ = nullptr;
    for (int i = 0; i < 3; ++i) {
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
}

void ServiceMngr::pollI2C__(protocols::CCom* i2cCommunicator, protocols::CCom* tcpCommunicator,
                            std::atomic<bool>* goOn)
{
    while (goOn->load()) {
        for (long polled = FIRST_POLLED_ADDRESS; polled <= LAST_POLLED_ADDRESS; ++polled) {
            CI2cAddress address(polled);
            IApplicationMsg* rx = nullptr;
            {
                // Locked for each address rather than for the round, so that a typed line can get
                // onto the bus between two addresses.
                std::lock_guard<std::mutex> bus(baseBusLock__);
                rx = i2cCommunicator->receive(&address);
            }
            if (rx == nullptr) {
                continue;
            }
            // A message of size 2 is dropped here, one of size 3 goes on.
            if (rx->size() < SMALLEST_FORWARDED_SIZE) {
                delete rx;
                continue;
            }
            int protocol = static_cast<int>(rx->getAppProtType());
            LOGGER(protocol, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            // Longer text is cut by snprintf to 199 characters and the closing null.
            char incoming[INCOMING_LINE_LENGTH];
            // Some messages have no text form (a null c_str()); print() always has one.
            std::snprintf(incoming, sizeof(incoming), "Inccoming %ld: type: %d :  %s\n", polled, protocol,
                          rx->print().c_str());
            CBinaryAsciiServiceMsg* asHex = nullptr;
            CBinaryServiceMsg* binary = dynamic_cast<CBinaryServiceMsg*>(rx);
            // Taken after baseBusLock__ has been released, so this thread never holds both, and
            // kept until the message is sent and deleted.
            std::lock_guard<std::mutex> ctrl(ctrlLock__);
            if (protocol == protocols::APP_PROT_TYPE_BINARY && binary != nullptr) {
                asHex = new CBinaryAsciiServiceMsg();
                asHex->setData(binary->data(), static_cast<int>(binary->size()));
                asHex->setI2cAddress(&address);
                tcpCommunicator->deliver(asHex, &address);
            } else if (protocol == protocols::APP_PROT_TYPE_BINARY_EEPROM_SERVICE) {
                syslog(LOG_NOTICE, "%s", incoming);
            } else {
                syslog(LOG_NOTICE, "%s", incoming);
                tcpCommunicator->deliver(rx, &address);
            }
            tcpCommunicator->send(1);
            delete asHex;
            delete rx;
        }
    }
}

void ServiceMngr::userInput__(protocols::CCom* i2cCommunicator, std::atomic<bool>* userInputGoOn, int inputFd)
{
    std::string pending;
    bool prompted = false;
    while (userInputGoOn->load()) {
        if (!prompted) {
            std::cout << "Input message: " << std::flush;
            prompted = true;
        }
        struct pollfd input = {inputFd, POLLIN, 0};
        // The timeout lets the loop look at its stop flag about every 100 ms, which bounds how
        // long stopUserInputThread__ waits for an idle console.
        int ready = ::poll(&input, 1, INPUT_WAIT_MS);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if (ready <= 0) {
            continue;
        }
        char buffer[256];
        ssize_t count = ::read(inputFd, buffer, sizeof(buffer));
        if (count <= 0) {
            // The console has gone: nothing more can be typed.
            return;
        }
        // A read may end in the middle of a line or hold several. "5 he" followed by "llo\n" gives
        // the single line "5 hello"; whatever follows the last newline waits for the next read.
        pending.append(buffer, static_cast<size_t>(count));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty()) {
                consoleLine__(i2cCommunicator, line);
            }
            prompted = false;
        }
    }
}

// A leading number selects the address and is remembered. "12 hello" sends "hello" to 12, a later
// "again" goes to 12 as well, and "7" alone selects 7 without sending anything.
void ServiceMngr::consoleLine__(protocols::CCom* i2cCommunicator, const std::string& line)
{
    std::string text = TextTools::trimmed(line, BLANKS);
    if (text.empty()) {
        return;
    }
    std::string message = text;
    size_t separator = text.find_first_of(BLANKS);
    std::string word = text.substr(0, separator);
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(word.c_str(), &end, 10);
    // A number too large for long sets errno, so the line is then treated as plain text and the
    // earlier address stays.
    if (end != word.c_str() && errno == 0) {
        consoleAddress__ = number;
        message = separator == std::string::npos ? std::string() : text.substr(separator + 1);
    }
    std::cout << "address: " << consoleAddress__ << "; message: '" << message << "'" << std::endl;
    if (message.empty() || consoleAddress__ < 0) {
        return;
    }
    syslog(LOG_NOTICE, "sending message %s\n", message.c_str());
    CAsciiServiceMsg msg(message);
    CI2cAddress address(consoleAddress__);
    // Polling waits for the lock while the typed line goes out.
    std::lock_guard<std::mutex> bus(baseBusLock__);
    // Delivery and sending happen under one lock, so neither task() nor the polling thread can use
    // the bus endpoint in between. Failures go to syslog, not to the serial console.
    i2cCommunicator->deliver(&msg, &address);
    while (i2cCommunicator->queueLength() > 0) {
        if (i2cCommunicator->send(1) != protocols::COM_STATE_OK) {
            syslog(LOG_NOTICE, "%s", TRANSFER_ERROR);
        }
    }
}

} // namespace norvane

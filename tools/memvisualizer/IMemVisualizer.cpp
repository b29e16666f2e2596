/*
 * Writes the dump table: dump_ checks the level once, prints the head through header(), then logs
 * the buffer cell by cell. The look of a byte is left to the function that the derived visualizer
 * passes in.
 */
#include "tools/memvisualizer/IMemVisualizer.h"

#include <cstdio>

namespace norvane {
namespace tools {

namespace {

const int COLUMNS = 16;
const size_t RULE_WIDTH = 80;

} // namespace

IMemVisualizer::~IMemVisualizer() = default;

void IMemVisualizer::header(const char* log)
{
    CLogger* logger = CLogger::getInstance();
    logger->log("View Data: ", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);

    std::string head = (log != nullptr) ? log : "";
    head += "\n\t";
    for (int column = 0; column < COLUMNS; ++column) {
        char label[8];
        snprintf(label, sizeof(label), "0x%x\t", column);
        head += label;
    }
    head += "\n";
    head += std::string(RULE_WIDTH, '-');
    head += "\n";
    logger->log(head, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

void IMemVisualizer::dump_(const char* buf, int len, const char* log, log_level_t logLevel,
                           std::string (*byteText)(unsigned char byte))
{
    CLogger* logger = CLogger::getInstance();
    // logLevel only decides whether to dump at all; the entries themselves are logged at
    // LOG_LEVEL_BASIC.
    if (static_cast<int>(logger->getLogLevel()) < static_cast<int>(logLevel)) {
        return;
    }
    header(log);
    logger->log("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // A null buffer still leaves its title and column head in the log.
    if (buf == nullptr) {
        return;
    }
    for (int i = 0; i < len; ++i) {
        std::string entry;
        if (i % COLUMNS == 0) {
            // Row labels count from 1 and name a full row even when the buffer ends earlier: i =
            // 16 gives 17-32.
            entry += std::to_string(i + 1) + "-" + std::to_string(i + COLUMNS) + ":\t";
        }
        entry += byteText(static_cast<unsigned char>(buf[i]));
        // The last byte closes its row too: with len 20, lines end after i = 15 and i = 19.
        if ((i + 1) % COLUMNS == 0 || i == len - 1) {
            entry += "\n";
        }
        logger->log(entry, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
}

std::string IMemVisualizer::rawByteText_(unsigned char byte)
{
    char text[8];
    snprintf(text, sizeof(text), "0x%x\t", byte);
    return text;
}

} // namespace tools
} // namespace norvane

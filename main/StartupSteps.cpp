/*
 * Clears away what an earlier run may have left and puts the pass phrase file in place. The steps
 * are static and hold no state of their own: the queue step takes its keys from the manager table,
 * the two file steps take their paths from the configuration. They return nothing, so a failed
 * file write or removal shows up only in the log.
 */
#include "main/StartupSteps.h"

#include <sys/msg.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "railroad/manager/RailroadManagerDefinitions.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "tools/CLogger.h"
#include "tools/Configuration.h"
#include "tools/ReplacedFile.h"
#include "tools/TextTools.h"

using norvane::tools::Configuration;

namespace norvane {
namespace brain {

void StartupSteps::removeOwnQueues()
{
    for (const auto& manager : RailroadManagerDefinitions::manager_names) {
        // With flags 0, without IPC_CREAT, msgget only looks up an existing queue, so a manager
        // without one gives -1 and is passed over.
        int queue = msgget(interfaces::CMessageQueue::keyFor(manager.second), 0);
        if (queue != -1) {
            // IPC_RMID destroys the queue at once along with its unread messages, so this must run
            // before any manager opens its inbox.
            msgctl(queue, IPC_RMID, nullptr);
        }
    }
}

void StartupSteps::writePassPhrase()
{
    Configuration* configuration = Configuration::getInstance();
    const std::string phrase = configuration->get(Configuration::KEY_PASS_PHRASE);
    const std::string file = configuration->get(Configuration::KEY_PASS_PHRASE_FILE);
    // Without this check an empty phrase would replace the file's content with a lone newline.
    if (phrase.empty()) {
        tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                               "no pass phrase configured; %s left as it is",
                                               tools::TextTools::escaped(file).c_str());
        return;
    }
    // The mode needs its leading zero: octal 0600 is read and write for the owner, while decimal
    // 600 would be octal 1130.
    if (!tools::ReplacedFile::write(file, phrase + "\n", 0600)) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__,
                                             "the pass phrase could not be written to %s",
                                             tools::TextTools::escaped(file).c_str());
    }
}

void StartupSteps::removeMarkerFiles()
{
    for (const char* key : {Configuration::KEY_RESTORE_MARKER_FILE, Configuration::KEY_BACKUP_MARKER_FILE,
                            Configuration::KEY_UPDATE_MARKER_FILE}) {
        const std::string file = Configuration::getInstance()->get(key);
        // ENOENT means the marker is already gone, which is the wanted result; after any other
        // error the loop still goes on to the remaining markers.
        if (unlink(file.c_str()) != 0 && errno != ENOENT) {
            tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                                   "%s could not be removed: %s",
                                                   tools::TextTools::escaped(file).c_str(), std::strerror(errno));
        }
    }
}

} // namespace brain
} // namespace norvane

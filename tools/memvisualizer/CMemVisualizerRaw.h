/*
 * Declares the visualizer that takes its single instance from TSingleton and its dump table from
 * IMemVisualizer.
 */
#ifndef NORVANE_TOOLS_MEMVISUALIZER_CMEMVISUALIZERRAW_H
#define NORVANE_TOOLS_MEMVISUALIZER_CMEMVISUALIZERRAW_H

#include "tools/memvisualizer/IMemVisualizer.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace tools {

// Dump that shows every byte in hexadecimal.
class CMemVisualizerRaw : public TSingleton<CMemVisualizerRaw>, public IMemVisualizer {
public:
    ~CMemVisualizerRaw() override;

    void view(const char* buf, int len, const char* log, log_level_t logLevel) override;

private:
    // getInstance() in the base calls the private constructor and needs this access.
    friend class TSingleton<CMemVisualizerRaw>;
    CMemVisualizerRaw();
    // Private, so outside code cannot copy the instance.
    CMemVisualizerRaw(const CMemVisualizerRaw&);
};

} // namespace tools
} // namespace norvane

#endif

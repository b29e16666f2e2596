/*
 * Maps a dump form to its singleton visualizer, which TGuard deletes at exit, so callers must not.
 */
#include "tools/memvisualizer/CMemVisualizer.h"

#include "tools/memvisualizer/CMemVisualizerAsc.h"
#include "tools/memvisualizer/CMemVisualizerRaw.h"

namespace norvane {
namespace tools {

IMemVisualizer* CMemVisualizer::getInstance(mem_visualizer_type_t memVisType)
{
    switch (memVisType) {
    case MEM_VIS_RAW:
        return CMemVisualizerRaw::getInstance();
    case MEM_VIS_ASC:
        return CMemVisualizerAsc::getInstance();
    }
    // Reached only by a number outside the enumerators.
    return nullptr;
}

} // namespace tools
} // namespace norvane

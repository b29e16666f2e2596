#ifndef NORVANE_TOOLS_MEMVISUALIZER_CMEMVISUALIZER_H
#define NORVANE_TOOLS_MEMVISUALIZER_CMEMVISUALIZER_H

#include "tools/memvisualizer/IMemVisualizer.h"

namespace norvane {
namespace tools {

// A fixed underlying type keeps any number a valid value, so that an
// unknown form can be asked for and answered with null.
enum mem_visualizer_type_t : int {
    MEM_VIS_RAW = 0,
    MEM_VIS_ASC = 1
};

// Chooses the dump form.
class CMemVisualizer {
public:
    // The process-wide visualizer of that form; null for an unknown form.
    static IMemVisualizer* getInstance(mem_visualizer_type_t memVisType);
};

} // namespace tools
} // namespace norvane

#endif

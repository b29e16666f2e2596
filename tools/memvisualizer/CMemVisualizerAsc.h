#ifndef NORVANE_TOOLS_MEMVISUALIZER_CMEMVISUALIZERASC_H
#define NORVANE_TOOLS_MEMVISUALIZER_CMEMVISUALIZERASC_H

#include "tools/memvisualizer/IMemVisualizer.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace tools {

// Dump that shows printable bytes as characters and the others in
// hexadecimal.
class CMemVisualizerAsc : public TSingleton<CMemVisualizerAsc>, public IMemVisualizer {
public:
    ~CMemVisualizerAsc() override;

    void view(const char* buf, int len, const char* log, log_level_t logLevel) override;

private:
    friend class TSingleton<CMemVisualizerAsc>;
    CMemVisualizerAsc();
    CMemVisualizerAsc(const CMemVisualizerAsc&);

    static std::string byteText__(unsigned char byte);
};

} // namespace tools
} // namespace norvane

#endif

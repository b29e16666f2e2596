#ifndef NORVANE_PARAMETER_DATATYPES_DATATYPECOLORRGB_H
#define NORVANE_PARAMETER_DATATYPES_DATATYPECOLORRGB_H

namespace norvane {
namespace objecttree {

// A colour of red, green and blue components, each kept within 0..255.
class DataTypeColorRgb {
public:
    DataTypeColorRgb();
    DataTypeColorRgb(const DataTypeColorRgb& other);
    DataTypeColorRgb& operator=(const DataTypeColorRgb& other) = default;
    virtual ~DataTypeColorRgb();

    int red() const;
    int green() const;
    int blue() const;
    // A component outside 0..255 is refused and the previous one kept.
    void red(int v);
    void green(int v);
    void blue(int v);

    bool operator==(DataTypeColorRgb other) const;
    bool operator==(DataTypeColorRgb* other) const;
    bool operator!=(DataTypeColorRgb other) const;
    // A null colour is different from every colour.
    bool operator!=(DataTypeColorRgb* other) const;

private:
    static bool check__(int v);

    int red__;
    int green__;
    int blue__;
};

} // namespace objecttree
} // namespace norvane

#endif

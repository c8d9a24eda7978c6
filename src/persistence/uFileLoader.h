#pragma once

// Project files (".plex"): every persisted kind of object (general settings,
// ports, sheets, instrument kinds) describes itself once at start-up as a
// named set of typed key/value entries, and this module reads and writes
// whole projects through those sets without knowing any of the classes.
//
// A file is a sequence of blocks: a header line holding the set name, then one
// line per entry, "key value". Keys may come in any order; the order written
// is the order of the set's entries, which the reader follows on its fast
// path. Everything here runs on the user-interface thread.

#include "persistence/uProjectFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

class QIODevice;

using TColor = std::uint32_t; // 0x00BBGGRR; a set top byte names a system colour

// A font as the project file stores it; the user interface turns it into its
// own font object when painting.
struct TFontSpec
{
    std::string Name; // empty: the application's default family
    int32_t Size = 10;
    TColor Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool StrikeOut = false;
    bool Underline = false;

    bool operator==(const TFontSpec&) const = default;
};

// The sets of a project in start-up registration order.
inline constexpr std::array<std::string_view, 18> ProjectSetNames{
    "PXSHEET",     "PXGENERAL", "PXCOMPORT",     "PXUDPPORT",    "PXANALOGDISP", "PXNUMERICDISP",
    "PXTIMECHART", "PXXYCHART", "PXREMOTELABEL", "PXSTRINGSEND", "PXBUTTON",     "PXLED",
    "PXFILEREC",   "PXPICTURE", "PXSWITCH",      "PXINOUT",      "PXBarGraph",   "PXNUMERICOUT"};

// Names and keys longer than this are cut.
inline constexpr size_t MaxFLNameLength = 16;
// A longer file line is cut to this length and the rest of it dropped, so
// that a damaged file cannot make the reader hold unbounded text.
inline constexpr size_t MaxFLLineLength = 1024 * 1024;

// Type-erased accessors: the target object and the entry number.
template <class V> using TFLGetter = std::function<V(void* item, int index)>;
template <class V> using TFLSetter = std::function<void(void* item, int index, const V& value)>;

// One persisted property of a kind. The same entry serves every object of the
// kind; the object concerned is passed in at each call.
class TFLEintrag
{
public:
    explicit TFLEintrag(std::string_view key);
    virtual ~TFLEintrag();
    TFLEintrag(const TFLEintrag&) = delete;
    TFLEintrag& operator=(const TFLEintrag&) = delete;

    const std::string Key;
    int32_t EntryNumber = 0; // 1.. within a numbered family, else 0
    bool Active = true;      // only active entries are written

    // The value of `item` in file form.
    virtual std::string GetValueText(void* item) = 0;
    // Takes a whole entry line; applies its value to `item` when it parses.
    // True when the value reached the setter.
    virtual bool SetFromLine(std::string_view line, void* item) = 0;
    virtual void ValueCopy(void* destination, void* source) = 0;

    // Convenience for building numbered families: sets EntryNumber and Active.
    TFLEintrag& Numbered(int32_t number, bool active);

protected:
    // The text after the key and the one blank that follows it.
    std::string_view ValueText(std::string_view line) const;
    // The entry number handed to the accessors.
    int Select() const { return EntryNumber; }
};

// Entries of a single value with a getter and a setter.
template <class V> class TFLEValue : public TFLEintrag
{
public:
    using TFLEintrag::TFLEintrag;

    TFLGetter<V> OnGet;
    TFLSetter<V> OnSet;

    std::string GetValueText(void* item) override
    {
        return OnGet ? Format(OnGet(item, Select())) : std::string();
    }
    bool SetFromLine(std::string_view line, void* item) override
    {
        const std::string_view text = ValueText(line);
        V value{};
        if (text.empty() || !OnSet || !Parse(text, value))
            return false;
        OnSet(item, Select(), value);
        return true;
    }
    void ValueCopy(void* destination, void* source) override
    {
        if (!OnGet || !OnSet)
            return;
        const V value = OnGet(source, Select());
        OnSet(destination, Select(), value);
    }

    virtual std::string Format(const V& value) const = 0;
    virtual bool Parse(std::string_view text, V& value) const = 0;
};

class TFLEInteger : public TFLEValue<int32_t>
{
public:
    using TFLEValue::TFLEValue;
    std::string Format(const int32_t& value) const override;
    bool Parse(std::string_view text, int32_t& value) const override;
};

class TFLEReal : public TFLEValue<double>
{
public:
    using TFLEValue::TFLEValue;
    std::string Format(const double& value) const override;
    bool Parse(std::string_view text, double& value) const override;
};

class TFLEBool : public TFLEValue<bool>
{
public:
    using TFLEValue::TFLEValue;
    std::string Format(const bool& value) const override;
    bool Parse(std::string_view text, bool& value) const override;
};

class TFLEColor : public TFLEValue<TColor>
{
public:
    using TFLEValue::TFLEValue;
    std::string Format(const TColor& value) const override;
    bool Parse(std::string_view text, TColor& value) const override;
};

class TFLEString : public TFLEValue<std::string>
{
public:
    using TFLEValue::TFLEValue;
    std::string Format(const std::string& value) const override;
    bool Parse(std::string_view text, std::string& value) const override;
};

class TFLEFont : public TFLEValue<TFontSpec>
{
public:
    using TFLEValue::TFLEValue;
    // A font line always reaches the setter, with whatever parts it names.
    bool SetFromLine(std::string_view line, void* item) override;
    std::string Format(const TFontSpec& value) const override;
    bool Parse(std::string_view text, TFontSpec& value) const override;
};

class TFLEEnum : public TFLEValue<int32_t>
{
public:
    TFLEEnum(std::string_view key, std::vector<std::string> items);
    const std::vector<std::string> Items;
    std::string Format(const int32_t& value) const override;
    bool Parse(std::string_view text, int32_t& value) const override;
};

class TFLEIntXY : public TFLEintrag
{
public:
    using TFLEintrag::TFLEintrag;

    TFLGetter<int32_t> OnGetX;
    TFLSetter<int32_t> OnSetX;
    TFLGetter<int32_t> OnGetY;
    TFLSetter<int32_t> OnSetY;

    std::string GetValueText(void* item) override;
    bool SetFromLine(std::string_view line, void* item) override;
    void ValueCopy(void* destination, void* source) override;

    static std::string Format(int32_t x, int32_t y);
    static bool Parse(std::string_view text, int32_t& x, int32_t& y);
};

// The description of one kind of persisted object. Build it through
// TFLSetOf<T>, which ties its entries and its object callback to one type.
class TFLSet
{
public:
    virtual ~TFLSet();
    TFLSet(const TFLSet&) = delete;
    TFLSet& operator=(const TFLSet&) = delete;

    const std::string Name;
    const std::type_index ObjectType;

    const std::vector<std::unique_ptr<TFLEintrag>>& Entries() const { return FEntries; }
    // The object that the entries of a block being read fill; null skips the block.
    void* GetObject() const { return FGetObject ? FGetObject() : nullptr; }

    // For count getters: activates the family members numbered 1..count.
    static void ActivateFamily(std::span<TFLEintrag* const> family, int count);

protected:
    TFLSet(std::string_view name, std::type_index objectType, std::function<void*()> getObject);

    template <class Kind, class... Args> Kind& Append(Args&&... args)
    {
        auto entry = std::make_unique<Kind>(std::forward<Args>(args)...);
        Kind& ref = *entry;
        FEntries.push_back(std::move(entry));
        return ref;
    }

private:
    std::vector<std::unique_ptr<TFLEintrag>> FEntries;
    std::function<void*()> FGetObject;
};

namespace FLDetail {

// Accessors may be free callables or member pointers, with or without the
// entry number: (T&) / (T&, int) for getters, (T&, V) / (T&, int, V) for setters.
template <class V, class R> V ToValue(R&& r)
{
    if constexpr (std::is_enum_v<std::remove_cvref_t<R>>)
        return static_cast<V>(r);
    else
        return V{std::forward<R>(r)};
}

template <class T, class V, class F> TFLGetter<V> Getter(F f)
{
    if constexpr (std::is_invocable_v<F&, T&, int>) {
        return [f](void* item, int index) -> V {
            return ToValue<V>(std::invoke(f, *static_cast<T*>(item), index));
        };
    } else {
        static_assert(std::is_invocable_v<F&, T&>, "a getter takes (T&) or (T&, int)");
        return [f](void* item, int) -> V {
            return ToValue<V>(std::invoke(f, *static_cast<T*>(item)));
        };
    }
}

template <class T, class V, class F> TFLSetter<V> Setter(F f)
{
    if constexpr (std::is_invocable_v<F&, T&, int, const V&>) {
        return [f](void* item, int index, const V& v) {
            std::invoke(f, *static_cast<T*>(item), index, v);
        };
    } else {
        static_assert(std::is_invocable_v<F&, T&, const V&>,
                      "a setter takes (T&, value) or (T&, int, value)");
        return [f](void* item, int, const V& v) {
            std::invoke(f, *static_cast<T*>(item), v);
        };
    }
}

template <class T, class V, class M> TFLGetter<V> FieldGetter(M T::*field)
{
    return [field](void* item, int) -> V {
        return ToValue<V>(static_cast<T*>(item)->*field);
    };
}

template <class T, class V, class M> TFLSetter<V> FieldSetter(M T::*field)
{
    return [field](void* item, int, const V& v) {
        static_cast<T*>(item)->*field = M(v);
    };
}

} // namespace FLDetail

// A set whose objects are of type T. Every builder appends one entry in
// writing order and returns it, so that numbered families can be marked:
//
//   auto& set = TFileLoad::Main().CreateSet<TChart>("PXTIMECHART", NewChartOnSheet);
//   set.Integer("curveQty", GetCurveQty, SetCurveQty); // getter calls ActivateFamily
//   for (int n = 1; n <= MaxCurves; ++n)
//       colours.push_back(&set.Color("curve" + std::to_string(n) + "Color",
//                                    [](TChart& c, int n) { return c.Curve(n).Color; },
//                                    [](TChart& c, int n, TColor v) { c.Curve(n).Color = v; })
//                              .Numbered(n, n == 1));
//   set.Bool("showGrid", &TChart::ShowGrid); // a field serves as getter and setter
template <class T> class TFLSetOf : public TFLSet
{
public:
    TFLSetOf(std::string_view name, std::function<T*()> onGetObject)
        : TFLSet(name, typeid(T),
                 onGetObject ? std::function<void*()>([f = std::move(onGetObject)]() -> void* {
                     return static_cast<void*>(f());
                 })
                             : std::function<void*()>())
    {
    }

    template <class G, class S> TFLEInteger& Integer(std::string_view key, G get, S set)
    {
        return Value<TFLEInteger, int32_t>(key, get, set);
    }
    TFLEInteger& Integer(std::string_view key, int32_t T::*field)
    {
        return Field<TFLEInteger, int32_t>(key, field);
    }

    template <class G, class S> TFLEReal& Real(std::string_view key, G get, S set)
    {
        return Value<TFLEReal, double>(key, get, set);
    }
    TFLEReal& Real(std::string_view key, double T::*field)
    {
        return Field<TFLEReal, double>(key, field);
    }

    template <class G, class S> TFLEBool& Bool(std::string_view key, G get, S set)
    {
        return Value<TFLEBool, bool>(key, get, set);
    }
    TFLEBool& Bool(std::string_view key, bool T::*field)
    {
        return Field<TFLEBool, bool>(key, field);
    }

    template <class G, class S> TFLEColor& Color(std::string_view key, G get, S set)
    {
        return Value<TFLEColor, TColor>(key, get, set);
    }
    TFLEColor& Color(std::string_view key, TColor T::*field)
    {
        return Field<TFLEColor, TColor>(key, field);
    }

    template <class G, class S> TFLEString& String(std::string_view key, G get, S set)
    {
        return Value<TFLEString, std::string>(key, get, set);
    }
    TFLEString& String(std::string_view key, std::string T::*field)
    {
        return Field<TFLEString, std::string>(key, field);
    }

    template <class G, class S> TFLEFont& Font(std::string_view key, G get, S set)
    {
        return Value<TFLEFont, TFontSpec>(key, get, set);
    }
    TFLEFont& Font(std::string_view key, TFontSpec T::*field)
    {
        return Field<TFLEFont, TFontSpec>(key, field);
    }

    template <class G, class S>
    TFLEEnum& Enum(std::string_view key, std::vector<std::string> items, G get, S set)
    {
        TFLEEnum& e = Append<TFLEEnum>(key, std::move(items));
        e.OnGet = FLDetail::Getter<T, int32_t>(get);
        e.OnSet = FLDetail::Setter<T, int32_t>(set);
        return e;
    }
    // The field may be an int32_t or an enumeration counted from 0.
    template <class E>
    requires(std::is_enum_v<E> ||
             std::is_same_v<E, int32_t>) TFLEEnum& Enum(std::string_view key,
                                                        std::vector<std::string> items, E T::*field)
    {
        TFLEEnum& e = Append<TFLEEnum>(key, std::move(items));
        e.OnGet = FLDetail::FieldGetter<T, int32_t>(field);
        e.OnSet = FLDetail::FieldSetter<T, int32_t>(field);
        return e;
    }

    template <class GX, class SX, class GY, class SY>
    TFLEIntXY& IntXY(std::string_view key, GX getX, SX setX, GY getY, SY setY)
    {
        TFLEIntXY& e = Append<TFLEIntXY>(key);
        e.OnGetX = FLDetail::Getter<T, int32_t>(getX);
        e.OnSetX = FLDetail::Setter<T, int32_t>(setX);
        e.OnGetY = FLDetail::Getter<T, int32_t>(getY);
        e.OnSetY = FLDetail::Setter<T, int32_t>(setY);
        return e;
    }
    TFLEIntXY& IntXY(std::string_view key, int32_t T::*x, int32_t T::*y)
    {
        TFLEIntXY& e = Append<TFLEIntXY>(key);
        e.OnGetX = FLDetail::FieldGetter<T, int32_t>(x);
        e.OnSetX = FLDetail::FieldSetter<T, int32_t>(x);
        e.OnGetY = FLDetail::FieldGetter<T, int32_t>(y);
        e.OnSetY = FLDetail::FieldSetter<T, int32_t>(y);
        return e;
    }

private:
    template <class Kind, class V, class G, class S> Kind& Value(std::string_view key, G get, S set)
    {
        Kind& e = Append<Kind>(key);
        e.OnGet = FLDetail::Getter<T, V>(get);
        e.OnSet = FLDetail::Setter<T, V>(set);
        return e;
    }
    template <class Kind, class V> Kind& Field(std::string_view key, V T::*field)
    {
        Kind& e = Append<Kind>(key);
        e.OnGet = FLDetail::FieldGetter<T, V>(field);
        e.OnSet = FLDetail::FieldSetter<T, V>(field);
        return e;
    }
};

class TFileLoad;

// Handed to the project walk while saving: writes one object with its set.
class TFLWriter
{
public:
    template <class T> void Write(TFLSetOf<T>* set, std::type_identity_t<T>& item)
    {
        WriteErased(set, &item, typeid(T));
    }
    // For sets held without their type; the object must be of the set's type.
    template <class T> void Write(const TFLSet* set, T& item)
    {
        WriteErased(set, static_cast<void*>(&item), typeid(T));
    }

private:
    friend class TFileLoad;
    explicit TFLWriter(TFileLoad& owner) : Owner(owner) {}
    void WriteErased(const TFLSet* set, void* item, const std::type_info& type);
    TFileLoad& Owner;
};

// The registry of sets and the file-level operations. The program uses
// Main(); tests and tools may keep registries of their own.
class TFileLoad
{
public:
    TFileLoad();
    ~TFileLoad();
    TFileLoad(const TFileLoad&) = delete;
    TFileLoad& operator=(const TFileLoad&) = delete;

    static TFileLoad& Main();

    // Registers a set; it joins SetList and becomes SetUnderConstruction.
    template <class T>
    TFLSetOf<T>& CreateSet(std::string_view name, std::function<T*()> onGetObject)
    {
        auto set = std::make_unique<TFLSetOf<T>>(name, std::move(onGetObject));
        TFLSetOf<T>& ref = *set;
        Register(std::move(set));
        return ref;
    }

    const std::vector<std::unique_ptr<TFLSet>>& SetList() const { return FSetList; }
    TFLSet* SetUnderConstruction() const { return FSetUnderConstruction; }
    // The first registered set whose name begins the header line.
    TFLSet* FindSet(std::string_view headerLine) const;

    std::string ProjectFileName; // full path; empty before the first save or open
    std::string ProjectDir;      // its directory, with trailing separator
    void* CurrentItem = nullptr;
    void* CopySource = nullptr;
    void* CopyDestination = nullptr;
    bool Loading() const { return FLoading; }

    // Installed by the program: writes the project's objects in file order
    // (general settings, ports, sheets each followed by their instruments).
    std::function<void(TFLWriter&)> OnWriteProject;
    // Called first by LoadFromFile (the program closes its property panel).
    std::function<void()> OnBeforeLoad;
    // After each block read: its set and how many of its lines reached a
    // setter with a value that parsed.
    std::function<void(const TFLSet&, int applied)> OnSetRead;
    // Reports errors in the program's own wiring, never in a file's content.
    std::function<void(const std::string&)> OnProgrammingError;

    // Writes the project to ProjectFileName. The old file stays as it was
    // unless the whole new one was written.
    bool SaveToFile();
    // Reads ProjectFileName into the freshly reset project; false when the
    // file cannot be read (LastReadFailure tells why).
    bool LoadFromFile();
    TProjectReadFailure LastReadFailure = TProjectReadFailure::None;
    bool SaveToDevice(QIODevice& device);
    void LoadFromDevice(QIODevice& device);

    template <class T>
    void ValueCopy(TFLSetOf<T>& set, std::type_identity_t<T>& destination,
                   std::type_identity_t<T>& source)
    {
        ValueCopyErased(set, &destination, &source);
    }

private:
    friend class TFLWriter;
    class TLineReader;

    void Register(std::unique_ptr<TFLSet> set);
    void ValueCopyErased(TFLSet& set, void* destination, void* source);
    void ReportError(const std::string& text) const;

    void LoadSet(TFLSet& set);
    bool LoadEntry(TFLSet& set, std::string_view line, size_t& expected);
    void WriteSet(const TFLSet& set);
    bool ReadLine(std::string_view& line);
    void PushBackLine(std::string_view line);
    void WriteLine(std::string_view text);

    std::vector<std::unique_ptr<TFLSet>> FSetList;
    TFLSet* FSetUnderConstruction = nullptr;
    bool FLoading = false;
    TLineReader* FReader = nullptr;
    std::string_view FPushBack;
    bool FPushBackFull = false;
    std::string* FOutput = nullptr;
};

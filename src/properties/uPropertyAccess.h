#pragma once

// How a property row reaches the property it shows. The kinds write their
// accessors once, for the project file and the panel alike: a getter takes
// the object (and, for numbered families, the entry number) and yields the
// value, a setter takes the object (and number) and the new value. The rows
// keep them type-erased behind the panel's current object, which is a
// QObject*; an accessor of a kind T is called only when that object really
// is a T, so a listing shown for the wrong object changes nothing.
//
// User-interface thread only.

#include "models/uPXModel.h"
#include "models/uSheetModel.h"
#include "persistence/uFileLoader.h"

#include <QFont>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

inline constexpr TColor EEDefaultFontColor = DefaultFontColor;

// A widget that shows a model: rows bound to the model's accessors reach the
// model through the widget the panel shows.
class TModelHolder
{
public:
    virtual ~TModelHolder() = default;
    virtual TPXModel* PXModel() const { return nullptr; }
    virtual TSheetModel* SheetModel() const { return nullptr; }
};

// A font property as the rows edit it: face, size and style, and the colour.
struct TFontAndColor
{
    QFont Font;
    TColor Color = EEDefaultFontColor;
};

// The project files keep fonts as a plain description; these turn one into
// the other. An empty face name and "default" both stand for the
// application's default face.
TFontAndColor FontFromStored(const TFontSpec& stored);
TFontSpec SpecFromFont(const TFontAndColor& font);

// Accessors take the object and the entry number of the row (0 outside a
// numbered family).
template <class V> using TEEGetter = std::function<V(QObject*, int index)>;
template <class V> using TEESetter = std::function<void(QObject*, int index, const V&)>;

namespace EEDetail {

// The other value type a kind may use for the same property: texts may be
// std::string (UTF-8), fonts the project file's TFontSpec.
template <class V> struct TAlt
{
    using Type = void;
};
template <> struct TAlt<QString>
{
    using Type = std::string;
};
template <> struct TAlt<TFontAndColor>
{
    using Type = TFontSpec;
};

inline QString Convert(const std::string& s, std::type_identity<QString>)
{
    return QString::fromStdString(s);
}
inline std::string Convert(const QString& s, std::type_identity<std::string>)
{
    return s.toStdString();
}
inline TFontAndColor Convert(const TFontSpec& f, std::type_identity<TFontAndColor>)
{
    return FontFromStored(f);
}
inline TFontSpec Convert(const TFontAndColor& f, std::type_identity<TFontSpec>)
{
    return SpecFromFont(f);
}

template <class V, class R> V ToRowValue(R&& r)
{
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<D, V>)
        return std::forward<R>(r);
    else if constexpr (std::is_same_v<D, typename TAlt<V>::Type>)
        return Convert(r, std::type_identity<V>{});
    else if constexpr (std::is_enum_v<D> || std::is_arithmetic_v<D>)
        return static_cast<V>(r);
    else
        return V(std::forward<R>(r));
}

// The object as a T, or null when it is of another kind. Rows of a model's
// accessors find the model behind the widget.
template <class T> T* Target(QObject* object)
{
    if constexpr (std::is_same_v<T, QObject>) {
        return object;
    } else if constexpr (std::is_base_of_v<QObject, T>) {
        return dynamic_cast<T*>(object);
    } else {
        auto* holder = dynamic_cast<TModelHolder*>(object);
        if (!holder)
            return nullptr;
        if constexpr (std::is_same_v<T, TSheetModel>)
            return holder->SheetModel();
        else
            return dynamic_cast<T*>(holder->PXModel());
    }
}

template <class T, class V, class F> TEEGetter<V> Getter(F f)
{
    if constexpr (std::is_invocable_v<F&, T&, int>) {
        return [f](QObject* o, int index) -> V {
            T* t = Target<T>(o);
            return t ? ToRowValue<V>(std::invoke(f, *t, index)) : V{};
        };
    } else {
        static_assert(std::is_invocable_v<F&, T&>, "a getter takes (T&) or (T&, int)");
        return [f](QObject* o, int) -> V {
            T* t = Target<T>(o);
            return t ? ToRowValue<V>(std::invoke(f, *t)) : V{};
        };
    }
}

// Whether f takes (T&, A) or, with `indexed`, (T&, int, A); false for no type.
template <class F, class T, class A, bool indexed> constexpr bool Takes()
{
    if constexpr (std::is_void_v<A>)
        return false;
    else if constexpr (indexed)
        return std::is_invocable_v<F&, T&, int, const A&>;
    else
        return std::is_invocable_v<F&, T&, const A&>;
}

template <class T, class V, class F> TEESetter<V> Setter(F f)
{
    using A = typename TAlt<V>::Type;
    if constexpr (Takes<F, T, V, true>()) {
        return [f](QObject* o, int index, const V& v) {
            if (T* t = Target<T>(o))
                std::invoke(f, *t, index, v);
        };
    } else if constexpr (Takes<F, T, V, false>()) {
        return [f](QObject* o, int, const V& v) {
            if (T* t = Target<T>(o))
                std::invoke(f, *t, v);
        };
    } else if constexpr (Takes<F, T, A, true>()) {
        return [f](QObject* o, int index, const V& v) {
            if (T* t = Target<T>(o))
                std::invoke(f, *t, index, Convert(v, std::type_identity<A>{}));
        };
    } else {
        static_assert(Takes<F, T, A, false>(), "a setter takes (T&, value) or (T&, int, value)");
        return [f](QObject* o, int, const V& v) {
            if (T* t = Target<T>(o))
                std::invoke(f, *t, Convert(v, std::type_identity<A>{}));
        };
    }
}

} // namespace EEDetail

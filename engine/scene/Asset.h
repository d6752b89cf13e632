#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/reflect/FieldCodec.h"

// Something named in data/assets.json: a material, a picture, a clip, an animator controller.
class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
};

// An asset field in level data: the asset's plain name.
template <class T>
struct AssetRef {
    std::shared_ptr<const T> ptr;
    AssetRef() = default;
    AssetRef(std::shared_ptr<const T> p) : ptr(std::move(p)) {}
    explicit operator bool() const { return static_cast<bool>(ptr); }
    const T* operator->() const { return ptr.get(); }
    const T& operator*() const { return *ptr; }
    const T* get() const { return ptr.get(); }
    bool operator==(const AssetRef& o) const { return ptr == o.ptr; }
};

// Every asset of the game by kind and name. Each asset kind registers a parser for its entries
// in assets.json ("materials", "pictures", "clips", "controllers", ...).
class AssetDb {
public:
    using Parser = std::function<std::shared_ptr<Asset>(const std::string& name, const Json& j, std::string& error)>;
    static void RegisterKind(const std::string& kind, Parser parser);
    static const std::map<std::string, Parser>& Kinds();
    // While Load runs: the folder of the assets file being read, for kinds whose entries name
    // files beside it (WAV clips, pictures). Empty otherwise.
    static const std::string& LoadingDir();

    // Reads assets.json: { "kind": { "name": {...}, ... }, ... }. Returns the error lines.
    // `where`, when given, tells where a value stands in the file's text ("line L, column C",
    // or "" when unknown); each error about an asset then ends with it.
    using Locate = std::function<std::string(const Json& value)>;
    std::vector<std::string> Load(const Json& doc, const std::string& fileName, const Locate& where = nullptr);
    void Add(const std::string& kind, std::shared_ptr<Asset> asset);
    std::shared_ptr<const Asset> Find(const std::string& kind, const std::string& name) const;
    template <class T>
    AssetRef<T> Get(const std::string& name) const {
        return AssetRef<T>(std::dynamic_pointer_cast<const T>(Find(T::AssetKind(), name)));
    }
    const std::map<std::string, std::map<std::string, std::shared_ptr<Asset>>>& All() const { return m_assets; }

private:
    std::map<std::string, std::map<std::string, std::shared_ptr<Asset>>> m_assets;
};

#include "render/EffectLibrary.h"

#include <memory>
#include <string>

#include "app/App.h"
#include "app/ClassKeys.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"

const std::vector<EffectKind>& EffectKinds() {
    static const std::vector<EffectKind> kinds = {
        {"Particle", kClassParticleEmitter},
        {"Light", kClassLightEffect},
        {"Sound", kClassSoundEffect},
    };
    return kinds;
}

int EffectKindClassKey(std::string_view type) {
    for (const EffectKind& kind : EffectKinds()) {
        if (EqualsNoCase(type, kind.type)) return kind.classKey;
    }
    return 0;
}

bool EffectLibrary::Load() {
    mDefinitions.clear();
    return gDataStore && Load(*gDataStore);
}

bool EffectLibrary::Load(DataSource& source) {
    mDefinitions.clear();
    std::vector<std::string> files;
    source.Enumerate(kFileKindText, kFolder, files);
    for (const std::string& file : files) {
        EffectDefinition definition;
        definition.name = SplitPath(file).name;
        // A definition that does not load makes no light, spray or sound at all; the log line
        // is the only trace of why a scene's effect is missing.
        const std::unique_ptr<DataStream> stream = source.Open(file);
        if (!stream) {
            App::Log("Effect definition %s could not be opened; skipped", file.c_str());
            continue;
        }
        if (!definition.keys.Load(*stream)) {
            App::Log("Effect definition %s has a line without \"=\"; skipped", file.c_str());
            continue;
        }
        mDefinitions.push_back(std::move(definition));
    }
    return true;
}

const EffectDefinition* EffectLibrary::Find(std::string_view name) const {
    for (const EffectDefinition& definition : mDefinitions) {
        if (EqualsNoCase(definition.name, name)) return &definition;
    }
    return nullptr;
}

Effect* EffectLibrary::Create(std::string_view name, const Vec3& position, const Vec3& direction) const {
    for (const EffectDefinition& definition : mDefinitions) {
        if (!EqualsNoCase(definition.name, name)) continue;
        const KeyValueFile::Entry* type = definition.keys.Find("Type");
        const int classKey = type ? EffectKindClassKey(type->value) : 0;
        if (classKey == 0) continue;
        // Creating a class the build does not have would end the program; a definition of a
        // kind that is not built yet only makes no effect.
        if (!gApp || !gControlRegistry.FindByKey(classKey)) {
            App::Log("Effect %s: the %s kind is not part of this program", definition.name.c_str(),
                     type->value.c_str());
            continue;
        }
        Control* control = gApp->CreateObject(classKey);
        if (!control) return nullptr;
        Effect* effect = static_cast<Effect*>(control);
        effect->LoadKeys(definition, position, direction);
        return effect;
    }
    return nullptr;
}

#include "platform/imaging/ImageModule.h"

#include "core/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace imaging {

namespace {

struct LoadedModule
{
    void* handle = nullptr;
    QString problem;
};

const LoadedModule& loadedModule()
{
    // Loaded once and kept for the program's life: OpenCV's threads and caches outlive any call.
    static const LoadedModule module = [] {
        LoadedModule m;
        const QByteArray path = QFile::encodeName(imageModulePath());
        m.handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m.handle) m.problem = QString::fromLocal8Bit(dlerror());
        return m;
    }();
    return module;
}

} // namespace

QString imageModulePath()
{
    // The program's own file, not the working folder: a program started from anywhere finds it.
    const QString programFolder =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
    return QDir::cleanPath(programFolder +
                           QStringLiteral("/../" APRUMETA_IMAGE_MODULE_DIR "/image-module.so"));
}

void* imageModuleSymbol(const char* symbol)
{
    const LoadedModule& module = loadedModule();
    if (!module.handle)
        throw AppError(QStringLiteral("O módulo de processamento de imagens não pôde ser carregado (%1). "
                                      "Reinstale o Aprumeta.")
                           .arg(module.problem));
    dlerror();
    void* address = dlsym(module.handle, symbol);
    if (!address)
        throw AppError(QStringLiteral("O módulo de processamento de imagens (%1) não tem a função %2. "
                                      "Reinstale o Aprumeta.")
                           .arg(imageModulePath(), QString::fromLatin1(symbol)));
    return address;
}

} // namespace imaging

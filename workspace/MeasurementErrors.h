#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class InstallationSettings;

// The known error of each measure compared between exams: a box, a derived value or a postural angle,
// by its column or the angle's identifier. Unless the installation sets its own, the default of the
// photogrammetry literature (exam::defaultMeasurementError).
class MeasurementErrors
{
public:
    MeasurementErrors() = default; // every measure at its default

    // The installation's errors; a setting that is not a number of zero or more counts as unset.
    static MeasurementErrors read(const InstallationSettings& settings);
    // Writes every error set here, for the installation to keep (settings.sync() writes the file).
    void write(InstallationSettings& settings) const;

    double error(const QString& measure) const;
    // Refuses, with AppError in Portuguese, an error that is not a number of zero or more.
    void set(const QString& measure, double error);

private:
    QHash<QString, double> m_errors; // only the measures set
};

// A measure as the table of errors lists it.
struct ErrorMeasure
{
    QString measure; // the column, or the angle's identifier
    QString caption; // "Acrômio Direito", "Alinhamento horizontal dos acrômios"
    QStringList views;
    QString unit; // "m", "cm" or "°"
};

// Every measure the comparison judges by its error: each view's boxes and derived values, then the
// postural angles, each angle once for all the views that measure it.
const QList<ErrorMeasure>& errorMeasures();

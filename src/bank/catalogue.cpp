/*
 * Holds the fixed table of subjects and derives two strings from a row: the name to display and
 * the name of the JSON file to look for. The table stores plain C strings, and display_name and
 * preferred_file_name build a new QString on each call. Callers get the rows from
 * subject_catalogue() and pass them to those two functions. Nothing here changes at run time, so
 * several threads may read the table at once without a lock.
 */
#include "bank/catalogue.h"

namespace quelvo {
namespace {

// A display name containing a slash, such as Medical/Health Profession, needs a file name of its
// own: locate_json_file joins folder and name with a slash, so the default name would point into a
// subfolder. The position of a row is its place in catalogue order, so moving a row changes that
// order. When adding or removing rows, change CATALOGUE_SIZE too: too many rows do not compile,
// but too few do, and leave rows with null names at the end. The outer braces belong to std::array
// and the inner ones to the array inside it.
constexpr std::array<CatalogueRow, CATALOGUE_SIZE> CATALOGUE = {{
    {"Nigeria Current Affairs", nullptr},
    {"Code of Conduct", nullptr},
    {"Nigerian Tax", nullptr},
    {"BioMedical Profession", nullptr},
    {"Health Education Profession", nullptr},
    {"Veterinary Profession", nullptr},
    {"Water Engineering Profession", nullptr},
    {"Leadership", nullptr},
    {"Insurance Profession", nullptr},
    {"Computer Knowledge", nullptr},
    {"Actuarial Science Profession", nullptr},
    {"Archaeology Profession", nullptr},
    {"Psychometrics", nullptr},
    {"Financial Regulations", nullptr},
    {"Financial Regulations Core & Scenario-Based", "Financial Regulations Core.json"},
    {"Public Procurement Profession", nullptr},
    {"Public Procurement General", nullptr},
    {"Federal Civil Service Strategic Implementation Plan 2025", "FCSSIP25.json"},
    {"CBN and Monetary Policy", nullptr},
    {"FCTA Structure and Functions", nullptr},
    {"Comprehensive Competency Framework", nullptr},
    {"Public Service Rules", nullptr},
    {"Education Profession", nullptr},
    {"Medical/Health Profession", "Medical and Health Profession.json"},
    {"Tourism Development Profession", "Tourism Profession.json"},
    {"Arts & Culture Profession", "Arts and Culture Profession.json"},
    {"Transportation & Vehicle Inspection Profession", "Transportation Profession.json"},
    {"Lands, Housing & Urban Development Profession",
     "Urban and Regional Planning Profession.json"},
    {"Town Planning Profession", nullptr},
    {"Agriculture, Rural Development and Infrastructure Profession",
     "Agric and Rural Development Profession.json"},
    {"Social Welfare & Community Development Profession", "Social Welfare Profession.json"},
    {"Human Resource Management (Admin) Profession", "Human Resource Management Profession.json"},
    {"Electrical Engineering Profession", nullptr},
    {"Mechanical Engineering Profession", nullptr},
    {"Civil/Building Engineering Profession", "Civil and Building Engineering Profession.json"},
    {"Civil Service Reforms & Policies", nullptr},
    {"Fire Service Profession", nullptr},
    {"General Knowledge", nullptr},
    {"Legal Profession", nullptr},
    {"Finance & Account, Budget and Audit Profession", "Accounting Profession.json"},
    {"Architectural Profession", nullptr},
    {"Information and Communication Technology Profession", "ICT Profession.json"},
    {"Information Profession", nullptr},
    {"General Mock Test for All", "General Mock Test.json"},
    {"FCT Abuja Current Affairs", nullptr},
    {"Cooperative Society Mgt Profession", nullptr},
    {"Store Management Profession", nullptr},
    {"Sports Administration Profession", nullptr},
    {"Geology Profession", nullptr},
    {"Production Profession", nullptr},
    {"Statistics Profession", nullptr},
    {"Data Processing Profession", nullptr},
    {"Executive Profession", nullptr},
    {"Program Analysis Profession", nullptr},
    {"Surveying Profession", nullptr},
    {"Journalism Profession", nullptr},
    {"Public Relations Profession", nullptr},
    {"Librarianship Profession", nullptr},
    {"Guidance and Counselling Profession", nullptr},
    {"Community & Public Health Profession", "Community and Public Health Profession.json"},
    {"Environmental & Utilities Profession", "Environmental and Utilities Profession.json"},
    {"Servicom and Compliance Profession", nullptr},
    {"Planning, Research & Statistics (PRS) Profession",
     "Planning Research and Statistics Profession.json"},
    {"Planning Profession", nullptr},
    {"Public Affairs and Customer Service Profession", "Public Affairs and Customer Service.json"},
    {"Business Administration and Mgt. Profession", nullptr},
    {"Quantity Surveying Profession", nullptr},
    {"Confidential Secretary Profession", nullptr},
    {"Laboratory and Scientific (Health) Profession", "Laboratory Scientific Profession.json"},
    {"Logistics Profession", nullptr},
    {"Pharmaceutical Profession", nullptr},
    {"Archives & Records Management Profession", "Archives and Records Management Profession.json"},
    {"Community Development Profession", nullptr},
    {"Trade and Commerce Profession", nullptr},
    {"Psychology Profession", nullptr},
    {"Dental Profession", nullptr},
    {"Medical Laboratory Profession", nullptr},
    {"Nursing Profession", "Nursing_Profession.json"},
    {"Common Law", nullptr},
    {"Nutrition Profession", nullptr},
    {"General Knowledge COMPRO", nullptr},
    {"Physiotherapy Profession", nullptr},
    {"Population Records Profession", "Population Profession.json"},
    {"Medical Records Profession", nullptr},
    {"Radiography Profession", nullptr},
    {"Estate Surveying and Valuation Profession", nullptr},
    {"Optometry Profession", nullptr},
    {"Hides and Skin Profession", nullptr},
    {"Forestry Profession", nullptr},
    {"Scientific Engineering Profession", nullptr},
    {"Agricultural Engineering Profession", nullptr},
    {"Agricultural (Main) Profession", nullptr},
    {"Hospitality Management Profession", nullptr},
    {"Land Surveying Profession", nullptr},
    {"Librarianship (Digital) Profession", nullptr},
    {"Environmental Scientific Profession", nullptr},
}};

}  // namespace

// The reference is to a constant with static storage, so it and pointers to its rows stay valid
// for the whole run. The table is initialized at compile time and can be read even while other
// static objects are being constructed.
const std::array<CatalogueRow, CATALOGUE_SIZE>& subject_catalogue() {
    return CATALOGUE;
}

QString display_name(const CatalogueRow& row) {
    // The literals are read as UTF-8, so a display name may hold characters beyond ASCII if the
    // source file is saved in that encoding.
    return QString::fromUtf8(row.display_name);
}

// A given file name is returned as it stands, so it must include its own suffix. ICT
// Profession.json comes back unchanged for Information and Communication Technology Profession,
// while Code of Conduct, whose file_name is null, gives Code of Conduct.json. Only null selects
// the default; an empty string would be returned as an empty name.
QString preferred_file_name(const CatalogueRow& row) {
    return row.file_name ? QString::fromUtf8(row.file_name)
                         : QString::fromUtf8(row.display_name) + QStringLiteral(".json");
}

}  // namespace quelvo

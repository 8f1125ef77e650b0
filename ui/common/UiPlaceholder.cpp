// Keeps the UI library non-empty until its first classes land.
namespace qcp_ui_detail {
int placeholder = 0;
}

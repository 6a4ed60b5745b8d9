#pragma once

class QWidget;
class TableView;

// The member centre and the profile page are one table filling the page on the app's grey.
TableView* addMemberPageTable(QWidget* page);

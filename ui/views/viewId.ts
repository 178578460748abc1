/** The view shown in the main area; held by the frame alone and never persisted. */
export type ViewId = 'overview' | 'dashboard' | 'compare' | 'visits' | 'robots' | 'settings' | 'bot' | 'alerts';

/** How a breadcrumb names the view a page was opened from. */
export const VIEW_LABELS: Readonly<Record<ViewId, string>> = {
  overview: 'Vue d’ensemble',
  dashboard: 'Tableau de bord',
  compare: 'Comparer',
  visits: 'Visites',
  robots: 'Robots.txt',
  settings: 'Paramètres',
  bot: 'Robot',
  alerts: 'Alertes',
};

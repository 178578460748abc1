/** The view shown in the main area; held by the frame alone and never persisted. */
export type ViewId = 'overview' | 'dashboard' | 'compare' | 'visits' | 'robots' | 'settings';

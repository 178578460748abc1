import { lazyPart } from './lazy/lazyPart';

// Every view but the dashboard, which the page opens on, comes with its first
// opening: the first drawing needs only the frame and the dashboard.

export const AlertsView = lazyPart(() => import('./alerts/AlertsView').then((m) => m.AlertsView));
export const BotView = lazyPart(() => import('./bot/BotView').then((m) => m.BotView));
export const CompareView = lazyPart(() => import('./CompareView').then((m) => m.CompareView));
export const OverviewView = lazyPart(() => import('./OverviewView').then((m) => m.OverviewView));
export const RobotsView = lazyPart(() => import('./robots/RobotsView').then((m) => m.RobotsView));
export const SettingsView = lazyPart(() => import('./SettingsView').then((m) => m.SettingsView));
export const VisitsView = lazyPart(() => import('./VisitsView').then((m) => m.VisitsView));
export const ShortcutsDialog = lazyPart(() => import('./help/ShortcutsDialog').then((m) => m.ShortcutsDialog));

const ALL = [AlertsView, BotView, CompareView, OverviewView, RobotsView, SettingsView, VisitsView, ShortcutsDialog];

/**
 * Loads every view's script ahead of its first opening. The page itself does
 * not: each script is a few kilobytes read from memory, and its first opening
 * waits for it no longer than a frame. The page tests do, so that a test's
 * steps do not wait for the test runner compiling a view.
 */
export function preloadViews(): Promise<void> {
  return Promise.all(ALL.map((view) => view.preload())).then(() => undefined);
}
